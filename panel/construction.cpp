// FormCreate: the panel's content from the host's tables.
#include <optional>

#include "boundary/host_tables.h"

#include "boundary/host_messages.h"
#include "boundary/module_state.h"
#include "boundary/texts.h"
#include "panel/control_kinds.h"
#include "panel/fen_varnodelt.h"
#include "panel/layout.h"
#include "panel/siblings.h"

namespace varnodelt {

using namespace platform;

namespace {

// The first used row whose Composant is the component's; none past the first row without handle.
std::optional<int64_t> PluginRow(uint32_t rcomposant) {
    for (int64_t j = 0; j < RefDll.Count(); ++j) {
        const TabLibDll& row = RefDll[j];
        if (row.Handle == 0) return std::nullopt;
        if (row.Composant == rcomposant) return j;
    }
    return std::nullopt;
}

struct OwnRowFound {
    int32_t row;
    int32_t slots;  // rows 0..row with a parameter slot
};

// Walks to this library's name or to a row without handle; running off the table is a range
// error (the access itself raises it).
std::optional<OwnRowFound> FindOwnRow() {
    int32_t k = 0;
    for (int32_t r = 0;; ++r) {
        const TabLibDll& row = RefDll[r];
        if (HasParameterSlot(row)) ++k;
        if (NameMatches(row, L"varnodelt.dll")) {
            if (row.Handle != 0 && k >= 1) return OwnRowFound{r, k};
            return std::nullopt;
        }
        if (row.Handle == 0) return std::nullopt;
    }
}

}  // namespace

const TControlKind* TFenVarnodelt::KindOf(intptr_t t) const {
    return t >= 0 && static_cast<size_t>(t) < records_.size() ? ControlKind(records_[t].Kind) : nullptr;
}

bool TFenVarnodelt::HasControl(intptr_t t) const {
    return t >= 0 && static_cast<size_t>(t) < records_.size() && (records_[t].State & TControlRecord::kLaid) != 0;
}

bool TFenVarnodelt::LinearDial(intptr_t t) const {
    return HasControl(t) && (records_[t].State & TControlRecord::kLinearDial) != 0;
}

TComponentSlot TFenVarnodelt::BuiltControls(intptr_t t) const {
    const auto it = built_.find(static_cast<int32_t>(t));
    return it == built_.end() ? TComponentSlot{} : it->second;
}

TComponentSlot TFenVarnodelt::ComponentControls(intptr_t t) {
    if (!HasControl(t)) return {};
    // Through the form, so that the controls take the places reserved for them.
    if (!built_.contains(static_cast<int32_t>(t))) BuildReserved(static_cast<uint32_t>(t));
    return BuiltControls(t);
}

void TFenVarnodelt::StartRecords(FloatToStrElcFn floatToStrElc) {
    records_.assign(static_cast<size_t>(CompoCount), TControlRecord{});
    built_.clear();
    floatToStrElc_ = floatToStrElc;
    // The form asks for a component's controls when they are first needed (group = component),
    // and gives them back to their records when they were out of view for long.
    OnBuildGroup = [this](uint32_t t) { BuildComponent(t); };
    OnDropGroup = [this](uint32_t t) { return DropComponent(t); };
}

void TFenVarnodelt::KeepShown(intptr_t t, double received) {
    if (t < 0 || static_cast<size_t>(t) >= records_.size()) return;
    records_[t].Kept = received;
    records_[t].State |= TControlRecord::kKept;
}

std::optional<double> TFenVarnodelt::KeptShown(intptr_t t) const {
    if (t < 0 || static_cast<size_t>(t) >= records_.size() || !(records_[t].State & TControlRecord::kKept))
        return std::nullopt;
    return records_[t].Kept;
}

bool TFenVarnodelt::DropComponent(uint32_t t) {
    const auto it = built_.find(static_cast<int32_t>(t));
    if (it == built_.end() || t >= records_.size()) return false;
    // Announced first, while every pointer to the controls still holds.
    ControlsDropping(t, it->second);
    KeepControlState(it->second, records_[t]);
    built_.erase(it);
    return true;
}

void TFenVarnodelt::BuildComponent(uint32_t t) {
    if (!HasControl(t) || built_.contains(static_cast<int32_t>(t))) return;
    // Tried once: a build that fails leaves the component without a control, its places empty.
    TComponentSlot& slot = built_[static_cast<int32_t>(t)];
    try {
        slot = BuildControls(*this, static_cast<int>(t), records_[t], floatToStrElc_);
    } catch (const ERangeError&) {
        return;  // the host's tables no longer hold the component (a panel closing, a table cut)
    }
    ControlsBuilt(t, slot);
}

void TFenVarnodelt::FormCreate(TObject*) {
    // Only a panel built to the end may start a run: before that ParamIndex is not this
    // library's slot and the refresh has no controls to count.
    AM->SetEnabled(false);
    const FloatToStrElcFn floatToStrElc = FindFloatToStrElc();
    if (floatToStrElc == nullptr) {
        SendLine(L" FloatToStrElc=nil, error = 3");
        return;
    }
    int32_t cursor = kFirstTop;
    SetCaption(LangStr(kTextCaption));
    TabVisu.SetLength(CompoCount);
    StartRecords(floatToStrElc);
    // A component lays at most two places among the windowless children (a control or labels)
    // and one after them (a windowed control).
    ExpectChildren(2 * static_cast<size_t>(CompoCount), CompoCount);
    uint64_t lastModule = 0;
    TypeCompoVisualFn lastTypeCompoVisual = nullptr;

    for (int i = 0; i < CompoCount; ++i) {
        const std::optional<int64_t> row = PluginRow(RefAc[i].RComposant);
        if (!row) continue;
        // Components of one library share its export: looked up once per library in a row.
        const uint64_t module = RefDll[*row].Handle;
        if (module != lastModule) {
            lastModule = module;
            lastTypeCompoVisual = FindTypeCompoVisual(module);
        }
        const TypeCompoVisualFn typeCompoVisual = lastTypeCompoVisual;
        if (typeCompoVisual == nullptr) continue;
        RefAc[i].TypeEnvCtrl = 0.0;
        AComposant copy = RefAc[i];
        // The working description is the component's element of TabVisu, written whole by the call.
        TTypeCompoDonVisual& d = Visu()[i];
        d = TTypeCompoDonVisual{};
        const uint8_t kind = CallTypeCompoVisual(typeCompoVisual, &copy, &d, RefPa.Variable());
        records_[i].Kind = kind;
        LayControl(*this, i, d, cursor, records_[i]);
    }

    TrimChildren();
    // The first dial is built now: a FloatToStrElc that fails fails the opening, as when every
    // control was built here, rather than a later paint.
    for (size_t t = 0; t < records_.size(); ++t)
        if (records_[t].Kind == KindDial && HasControl(static_cast<intptr_t>(t))) {
            ComponentControls(static_cast<intptr_t>(t));
            break;
        }
    LedFoncTrl->SetStatus(false);
    AM->SetDown(false);
    AM->SetCaption(LangStr(kTextOff));
    AM->SetColor(clBlack);

    const MathLockFn mathLock = FindMathLock();
    if (mathLock == nullptr) {
        SendLine(L" MathLock=nil, error = 4");
        return;
    }
    MathMutex = CallMathLock(mathLock);

    const std::optional<OwnRowFound> own = FindOwnRow();
    if (!own) {
        OwnRow = 0;
        return;
    }
    ParamIndex = own->slots * kParameterSlotSize;
    OwnRow = own->row;
    PanelControlCount = ControlCount();
    VertScrollBar().SetRange(Scale(cursor));  // the cursor ran at 96 pixels per inch
    layoutEnd_ = cursor;
    AM->SetEnabled(true);
}

}  // namespace varnodelt

// The operator's inputs: a dial's turn and a check box's click write the component's sent value.
#include <cmath>

#include "boundary/host_messages.h"
#include "boundary/module_state.h"
#include "boundary/texts.h"
#include "panel/control_kinds.h"
#include "run/live_panel.h"
#include "panel/siblings.h"
#include "run/aids/dial_text.h"
#include "run/base/dial_value.h"
#include "run/base/math_lock.h"

#include "platform/controls/check_box.h"
#include "platform/controls/dial.h"

namespace varnodelt {

using namespace platform;

void TLivePanel::OnChangeRota(TObject* Sender) {
    auto* dial = static_cast<TDial*>(Sender);
    const intptr_t t = dial->Tag();
    try {
        const TTypeCompoDonVisual& d = Visu()[t];
        const double v = DialValueAt(d, dial->Position(), dial->Max());
        double sent;
        {
            // The write alone under the lock: the label is made after it, without the simulation waiting.
            MathLockGuard lock;
            if (!lock.Held()) return;
            RefAc[t].TypeEnvCtrl = v;
            sent = RefAc[t].TypeEnvCtrl;
        }
        // What an input did in a run is what it sent.
        if (running_) history_.Record(static_cast<uint32_t>(t), sent);

        // The dial's value label, which its accessible value is read from; built with the dial.
        if (TControl* label = dial->AccessValueFrom()) {
            FloatToStrElcFn floatToStrElc = nullptr;
            if (d.OutValL) {
                floatToStrElc = FindFloatToStrElc();
                if (floatToStrElc == nullptr) {
                    SendLine(L" FloatToStrElc=nil, error = 5");
                    return;
                }
            }
            label->SetCaption(KeptLeftToRight(DialNumberText(d, floatToStrElc, sent) + L" " + FieldText(d.TypeOpC)));
        }
    } catch (const ERangeError&) {
    }
}

bool TLivePanel::SetDialValue(TDial& dial, double value) {
    // A dial has no position for what is not a finite number, whatever its range.
    if (!std::isfinite(value)) return false;
    std::optional<int> position;
    try {
        position = DialPositionFor(Visu()[dial.Tag()], dial.Min(), dial.Max(), value);
    } catch (const ERangeError&) {
        return false;
    }
    if (!position) return false;
    dial.SetPosition(*position);
    return true;
}

bool TLivePanel::SetDialText(TDial& dial, const std::wstring& text) {
    return TakeDialText(*this, components_, dial, text).Taken;
}

void TLivePanel::OnClickInt(TObject* Sender) {
    auto* box = static_cast<TCheckBox*>(Sender);
    try {
        const double sent = box->Checked() ? 1.0 : 0.0;
        RefAc[box->Tag()].TypeEnvCtrl = sent;
        if (running_) history_.Record(static_cast<uint32_t>(box->Tag()), sent);
    } catch (const ERangeError&) {
    }
}

}  // namespace varnodelt

#include "run/aids/face_values.h"

#include <algorithm>

#include "boundary/module_state.h"
#include "boundary/text_numbers.h"
#include "boundary/texts.h"
#include "panel/fen_varnodelt.h"
#include "platform/controls/label.h"
#include "platform/controls/led.h"
#include "platform/controls/seven_segment.h"
#include "platform/text/errors.h"
#include "platform/text/sysutils.h"
#include "run/base/component_controls.h"
#include "run/base/math_lock.h"

namespace varnodelt {

using namespace platform;

namespace {

// The label beside a control that names it, where there is one.
TLabel* NameLabel(TControl& c) { return dynamic_cast<TLabel*>(c.AccessNameFrom()); }

}  // namespace

TFaceValues::TFaceValues(TFenVarnodelt& panel, TComponentControls& components)
    : panel_(panel),
      components_(components),
      words_{LangStr(kTextNaN), LangStr(kTextPlusInfinity), LangStr(kTextMinusInfinity)},
      lit_(LangStr(kTextLit)),
      dark_(LangStr(kTextDark)),
      decimal_(DecimalSeparator()) {}

std::wstring TFaceValues::Text(double v, std::wstring_view unit) const {
    return FormatForPeople(v, unit, view_.digits, decimal_, words_);
}

std::wstring TFaceValues::ComponentText(intptr_t t, double v) const {
    return Text(v, FieldText(Visu()[t].TypeOpC));
}

std::wstring TFaceValues::FaceText(TControl& c, intptr_t t) {
    const TControlKind* kind = components_.KindOf(c);
    if (kind == ControlKind(KindLed)) return static_cast<TLed&>(c).Status() ? lit_ : dark_;
    if (kind == ControlKind(KindSegments)) return static_cast<TSegmentDisplay&>(c).Text();
    if (kind == ControlKind(KindBar)) {
        const std::optional<double> received = panel_.KeptShown(t);
        return received ? ComponentText(t, *received) : std::wstring();
    }
    return {};
}

void TFaceValues::ShowFace(TControl& c, intptr_t t) {
    TLabel* label = NameLabel(c);
    if (label == nullptr) return;
    label->SetValueText(view_.valuesOnFace ? FaceText(c, t) : std::wstring());
}

void TFaceValues::Received(TControl& c, intptr_t t, double) {
    // A bar's value is the one its record keeps (KeepShown), set before this call.
    ShowFace(c, t);
}

void TFaceValues::ShowsAsIs(TControl& c) {
    if (components_.KindOf(c) == nullptr) return;
    // A bar that a stop leaves keeps its value; one just made has none yet.
    try {
        ShowFace(c, c.Tag());
    } catch (const ERangeError&) {
    }
}

void TFaceValues::Apply(const TViewSettings& view) {
    view_ = view;
    decimal_ = DecimalSeparator();
    panel_.ForEachBuilt([this](TControl& c) {
        const TControlKind* kind = components_.KindOf(c);
        if (kind == nullptr || kind->ShowReceived == nullptr) return;
        // A stale control's face follows when it is brought up to date.
        if (c.Stale()) return;
        try {
            ShowFace(c, c.Tag());
        } catch (const ERangeError&) {
        }
    });
}

std::wstring TFaceValues::AccessValue(TControl& c) {
    const TControlKind* kind = components_.KindOf(c);
    if (kind == nullptr) return {};
    const intptr_t t = c.Tag();
    try {
        if (kind == ControlKind(KindDial)) return ComponentText(t, RefAc[t].TypeEnvCtrl);
        if (kind != ControlKind(KindBar)) return {};
        if (const std::optional<double> shown = panel_.KeptShown(t)) return ComponentText(t, *shown);
        // Not read by a pass yet: what the host holds now, as the tip tells it.
        double received;
        {
            MathLockGuard lock;
            if (!lock.Held()) return {};
            received = RefAc[t].TypeRecCtrl;
        }
        return ComponentText(t, received);
    } catch (const ERangeError&) {
        return {};
    }
}

int TFaceValues::WidestLabelWidth() const {
    int widest = 0;
    panel_.ForEachBuilt([&](TControl& c) {
        if (dynamic_cast<TLabel*>(&c) != nullptr) widest = std::max(widest, c.Width());
    });
    return widest;
}

}  // namespace varnodelt

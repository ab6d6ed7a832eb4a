// The operator's inputs: a dial's turn and a check box's click write the component's sent value.
#include <cmath>

#include "boundary/host_messages.h"
#include "boundary/module_state.h"
#include "panel/control_kinds.h"
#include "run/live_panel.h"
#include "panel/siblings.h"
#include "run/dial_value.h"
#include "run/math_lock.h"

#include "platform/controls/check_box.h"
#include "platform/controls/dial.h"

namespace varnodelt {

using namespace platform;

void TLivePanel::OnChangeRota(TObject* Sender) {
    auto* dial = static_cast<TJvDialButton*>(Sender);
    const intptr_t t = dial->Tag();
    MathLockGuard lock;
    if (!lock.Held()) return;
    try {
        const TTypeCompoDonVisual& d = Visu()[t];
        const double P = dial->Position();
        const double D = dial->Max();
        const double v = d.LogOnOff ? std::pow(10.0, P * d.Max / D) * d.Ecart : P * d.Ecart + d.Min;
        RefAc[t].TypeEnvCtrl = v;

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
            const double sent = RefAc[t].TypeEnvCtrl;
            label->SetCaption(DialNumberText(d, floatToStrElc, sent) + L" " + FieldText(d.TypeOpC));
        }
    } catch (const ERangeError&) {
    }
}

bool TLivePanel::SetDialValue(TJvDialButton& dial, double value) {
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

void TLivePanel::OnClickInt(TObject* Sender) {
    auto* box = static_cast<TCheckBox*>(Sender);
    try {
        RefAc[box->Tag()].TypeEnvCtrl = box->Checked() ? 1.0 : 0.0;
    } catch (const ERangeError&) {
    }
}

}  // namespace varnodelt

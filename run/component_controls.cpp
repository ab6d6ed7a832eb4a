#include "run/component_controls.h"

#include "boundary/module_state.h"
#include "panel/fen_varnodelt.h"

namespace varnodelt {

using namespace platform;

const std::vector<TComponentControls::Slot>& TComponentControls::Slots() {
    // Construction adds every control before any input arrives; a later count is a rebuild.
    const int n = panel_.ControlCount();
    if (n == slotsFor_) return slots_;
    slotsFor_ = n;
    slots_.assign(static_cast<size_t>(Visu().Count()), Slot{});
    for (int p = 0; p < n; ++p) {
        TControl* c = panel_.Controls(p);
        const intptr_t t = c->Tag();
        if (c == panel_.LedFoncTrl || c == panel_.AM || t < 0 || t >= static_cast<intptr_t>(slots_.size())) continue;
        // Beside its control, a component has at most a dial's value label, the control the dial
        // reads its accessible value from; the two join in either order.
        Slot& s = slots_[t];
        if (TControl* label = c->AccessValueFrom()) {
            s.Control = c;
            s.ValueLabel = label;
        } else if (s.ValueLabel == nullptr) {
            s.Control = c;
        }
    }
    return slots_;
}

intptr_t TComponentControls::ComponentOf(TControl& control) {
    const std::vector<Slot>& slots = Slots();
    const intptr_t t = control.Tag();
    if (t < 0 || t >= static_cast<intptr_t>(slots.size())) return -1;
    const Slot& s = slots[t];
    return s.Control == &control || (s.ValueLabel == &control && s.Control != nullptr) ? t : -1;
}

const TControlKind* TComponentControls::KindOf(TControl& control) {
    const std::vector<Slot>& slots = Slots();
    const intptr_t t = control.Tag();
    if (t < 0 || t >= static_cast<intptr_t>(slots.size()) || slots[t].Control != &control) return nullptr;
    return panel_.KindOf(t);
}

}  // namespace varnodelt

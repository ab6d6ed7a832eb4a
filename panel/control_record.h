// What the panel keeps of each component's control, built or not: the record a control is built
// from when it is first needed, and the control once built. Needs no other header of the panel.
#pragma once

#include <cstdint>

namespace platform {
class TControl;
}

namespace varnodelt {

// What the panel keeps of a component's control while it is not built: its kind and place, and
// what its state was made from. With the component's description (TabVisu) it builds the control
// and its labels when they are needed: first, and again after they went out of view for long.
// Sixteen bytes: a panel may hold 65,535 of them.
struct TControlRecord {
    int32_t Top = 0;    // the layout cursor it was laid at, at 96 pixels per inch
    uint8_t Kind = 0;   // as TypeCompoVisual returned it
    uint8_t State = 0;  // k* bits below
    static constexpr uint8_t kLaid = 1;        // its control and labels are reserved on the panel
    static constexpr uint8_t kLinearDial = 2;  // a dial of 100 steps (its library gave no step)
    static constexpr uint8_t kKept = 4;        // shown before: Kept holds what it showed
    // What the operator set (a dial's position, a check box's check), or the value received that
    // an output showed last: what the control is built again with.
    double Kept = 0;
};

// A component's control and, for a dial, the label its value shows in (else null).
struct TComponentSlot {
    platform::TControl* Control = nullptr;
    platform::TControl* ValueLabel = nullptr;
};

}  // namespace varnodelt

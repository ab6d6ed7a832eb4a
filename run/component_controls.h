// Which control of the panel shows which component, and through it the component's kind: what
// the panel at work reaches a kind's needs through (panel/control_kinds.h). On the panel's thread.
#pragma once

#include <cstdint>
#include <vector>

#include "panel/control_kinds.h"

namespace platform {
class TControl;
}

namespace varnodelt {

class TFenVarnodelt;

class TComponentControls {
public:
    struct Slot {
        platform::TControl* Control = nullptr;     // the component's control, or none
        platform::TControl* ValueLabel = nullptr;  // a dial's value label
    };

    explicit TComponentControls(TFenVarnodelt& panel) : panel_(panel) {}
    TComponentControls(const TComponentControls&) = delete;
    TComponentControls& operator=(const TComponentControls&) = delete;

    // One slot per component, made again when the panel's control count has changed.
    const std::vector<Slot>& Slots();
    // The component whose control (or value label) this is; -1 for none.
    intptr_t ComponentOf(platform::TControl& control);
    // The kind of the component whose own control this is; null for any other control (the run
    // button and LED, the labels).
    const TControlKind* KindOf(platform::TControl& control);

private:
    TFenVarnodelt& panel_;
    std::vector<Slot> slots_;
    int slotsFor_ = -1;  // the control count the slots were made for
};

}  // namespace varnodelt

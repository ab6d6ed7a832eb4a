// Which control of the panel shows which component, and through it the component's kind: what
// the panel at work reaches a kind's needs through (panel/control_kinds.h). A component's controls
// are built when first needed; asking for them by component builds them. On the panel's thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "panel/control_kinds.h"
#include "run/base/name_table.h"

namespace platform {
class TControl;
}

namespace varnodelt {

class TFenVarnodelt;

class TComponentControls {
public:
    using Slot = TComponentSlot;

    explicit TComponentControls(TFenVarnodelt& panel) : panel_(panel) {}
    TComponentControls(const TComponentControls&) = delete;
    TComponentControls& operator=(const TComponentControls&) = delete;

    // The components, one slot each.
    size_t Count() const;
    // Whether component t has a control, built or not; builds nothing.
    bool HasControl(size_t t) const;
    // Component t's control and value label, built now if they were not (none: no control).
    Slot At(size_t t);
    // The component whose control (or value label) this is; -1 for none.
    intptr_t ComponentOf(platform::TControl& control);
    // The kind of the component whose own control this is; null for any other control (the run
    // button and LED, the labels).
    const TControlKind* KindOf(platform::TControl& control);
    // Every component's name (empty for one without a control), built at the first search or
    // copy, once per panel: the panel's names do not change. Range errors leave as
    // platform::ERangeError, nothing kept.
    const TNameTable& Names();

private:
    TFenVarnodelt& panel_;
    TNameTable names_;
};

}  // namespace varnodelt

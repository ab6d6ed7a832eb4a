/*
 * Resets boundary, panel and run state in that order, then installs NewLivePanel as the panel
 * maker.
 */
#include "library/module.h"

#include "boundary/module_state.h"
#include "panel/plugin_object.h"
#include "run/live_panel.h"
#include "run/visual_rec.h"

namespace varnodelt {

void ResetModule() {
    ResetBoundaryState();
    ResetPanelState();
    ResetRunState();
    SetPanelMaker(&NewLivePanel);
}

}  // namespace varnodelt

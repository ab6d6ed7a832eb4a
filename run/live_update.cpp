// WM_AFF_MES and WM_AFF_LED: the controls in view show their components' received values.
#include "run/live_panel.h"

#include "boundary/module_state.h"
#include "platform/application.h"
#include "run/math_lock.h"

namespace varnodelt {

using namespace platform;

bool TLivePanel::ShowsReceived(TControl& c) {
    const TControlKind* kind = components_.KindOf(c);
    return kind != nullptr && kind->ShowReceived != nullptr;
}

void TLivePanel::RefreshControl(TControl& c) {
    try {
        const TControlKind* kind = components_.KindOf(c);
        if (kind == nullptr || kind->ShowReceived == nullptr) return;
        const intptr_t t = c.Tag();
        double received;
        {
            // The read alone under the lock: what it changes on the panel (drawing, accessibility
            // events) is done without the simulation waiting.
            MathLockGuard lock;
            if (!lock.Held()) return;
            received = RefAc[t].TypeRecCtrl;
        }
        kind->ShowReceived(c, t, received);
    } catch (const ERangeError&) {
        // The refresh runs fifty times a second: nothing is shown for this control.
    }
}

void TLivePanel::BroughtUpToDate(TControl& c) {
    if (!ShowsReceived(c)) return;
    RefreshControl(c);
    fresh_.push_back(&c);
}

void TLivePanel::MarkAllStale() {
    fresh_.clear();
    for (int p = 0; p < ControlCount(); ++p)
        if (TControl* c = Controls(p); ShowsReceived(*c)) c->MarkStale();
}

void TLivePanel::WMAffMesTd(TMessage& Message) {
    if (Message.WParam != 0 && (Message.WParam != static_cast<WPARAM>(run_) || !running_)) return;
    // What was shown since the last pass and is now out of view may change unseen from here on.
    for (TControl* c : fresh_) c->MarkStale();
    fresh_.clear();
    std::vector<TControl*> inView;
    ControlsInView(inView);
    const int stops = stops_;
    for (TControl* c : inView) {
        if (!ShowsReceived(*c)) continue;
        c->MarkStale();
        BringUpToDate(*c);
        // With the lock free again, so that an input handled here finds it.
        Application.ProcessMessages();
        if (stops_ != stops) return;
    }
}

void TLivePanel::WMAffMesTdLed(TMessage&) { LedFoncTrl->SetStatus(!LedFoncTrl->Status()); }

}  // namespace varnodelt

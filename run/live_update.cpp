// WM_AFF_MES and WM_AFF_LED: the controls in view show their components' received values.
#include "run/live_panel.h"

#include "boundary/module_state.h"
#include "platform/application.h"
#include "run/math_lock.h"

namespace varnodelt {

using namespace platform;

bool TLivePanel::Refreshed(TControl& c) {
    const TControlKind* kind = components_.KindOf(c);
    return kind != nullptr && kind->ShowReceived != nullptr;
}

void TLivePanel::RefreshControl(TControl& c) {
    MathLockGuard lock;
    if (!lock.Held()) return;
    try {
        if (const TControlKind* kind = components_.KindOf(c); kind && kind->ShowReceived)
            kind->ShowReceived(c, c.Tag());
    } catch (const ERangeError&) {
        // The refresh runs fifty times a second: nothing is shown for this control.
    }
}

void TLivePanel::BroughtUpToDate(TControl& c) {
    if (!Refreshed(c)) return;
    RefreshControl(c);
    fresh_.push_back(&c);
}

void TLivePanel::MarkAllStale() {
    fresh_.clear();
    // The controls not built yet are marked as they are built (ControlsBuilt).
    ForEachBuilt([this](TControl& c) {
        if (Refreshed(c)) c.MarkStale();
    });
}

void TLivePanel::ControlsBuilt(intptr_t, const TComponentSlot& slot) {
    // Built as at construction: what a run since then has shown it shows once it is read or drawn,
    // as a control built at construction would. After a stop only what the stop leaves (a bar's
    // last value); what it switches off is off as built.
    TControl* c = slot.Control;
    if (c == nullptr || !Refreshed(*c) || run_ == 0) return;
    if (running_ || components_.KindOf(*c)->SwitchOff == nullptr) c->MarkStale();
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
        if (!Refreshed(*c)) continue;
        c->MarkStale();
        BringUpToDate(*c);
        // With the lock free again, so that an input handled here finds it.
        Application.ProcessMessages();
        if (stops_ != stops) return;
    }
}

void TLivePanel::WMAffMesTdLed(TMessage&) { LedFoncTrl->SetStatus(!LedFoncTrl->Status()); }

}  // namespace varnodelt

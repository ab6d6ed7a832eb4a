// WM_AFF_MES and WM_AFF_LED: the controls in view show their components' received values.
#include "run/live_panel.h"

#include "boundary/module_state.h"
#include "platform/module/application.h"
#include "run/base/math_lock.h"
#include "run/presets/panel_presets.h"
#include "run/recording/panel_recording.h"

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
        double received, sample;
        {
            // The reads alone under the lock: what they change on the panel (drawing, accessibility
            // events) is done without the simulation waiting.
            MathLockGuard lock;
            if (!lock.Held()) return;
            received = RefAc[t].TypeRecCtrl;
            sample = kind->HistorySample(t);
        }
        if (running_) history_.Record(static_cast<uint32_t>(t), sample);
        kind->ShowReceived(c, t, received);
        if (kind->ShowPeak != nullptr)
            if (const TExtremes* e = history_.Extremes(static_cast<uint32_t>(t))) kind->ShowPeak(c, e->Max);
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
    // The controls not built yet are marked as they are built (ControlsBuilt).
    ForEachBuilt([this](TControl& c) {
        if (ShowsReceived(c)) c.MarkStale();
    });
}

void TLivePanel::ControlsBuilt(intptr_t t, const TComponentSlot& slot) {
    // An input set from a file or a reset while it was not built shows what it sent.
    if (presets_) presets_->Built(t, slot);
    // Built as at construction: what a run since then has shown it shows once it is read or drawn,
    // as a control built at construction would. After a stop only what the stop leaves (a bar's
    // last value); what it switches off is off as built.
    TControl* c = slot.Control;
    if (c == nullptr || !ShowsReceived(*c) || run_ == 0) return;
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
    const double seconds = RunSeconds();
    history_.BeginPass(seconds);
    // The recording reads every component in messages of its own, between passes.
    recording_->PassBegins();
    for (TControl* c : inView) {
        if (!ShowsReceived(*c)) continue;
        c->MarkStale();
        BringUpToDate(*c);
        // With the lock free again, so that an input handled here finds it.
        Application.ProcessMessages();
        if (stops_ != stops) break;
    }
    recording_->PassEnded();
}

void TLivePanel::WMAffMesTdLed(TMessage&) { LedFoncTrl->SetStatus(!LedFoncTrl->Status()); }

}  // namespace varnodelt

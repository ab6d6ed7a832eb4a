// WM_AFF_MES and WM_AFF_LED: the controls in view show their components' received values.
#include "run/live_panel.h"

#include <algorithm>

#include "boundary/module_state.h"
#include "platform/module/application.h"
#include "run/aids/face_values.h"
#include "run/base/math_lock.h"
#include "run/plot/plot_window.h"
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
        face_->Received(c, t, received);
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

void TLivePanel::ControlsBuilt(intptr_t, const TComponentSlot& slot) {
    // Built as at construction: what a run since then has shown it shows once it is read or drawn,
    // as a control built at construction would. After a stop only what the stop leaves (a bar's
    // last value); what it switches off is off as built.
    TControl* c = slot.Control;
    if (c == nullptr || !ShowsReceived(*c)) return;
    if (run_ != 0 && (running_ || components_.KindOf(*c)->SwitchOff == nullptr))
        c->MarkStale();  // its face follows as it is brought up to date
    else
        face_->ShowsAsIs(*c);
}

void TLivePanel::WMAffMesTd(TMessage& Message) {
    if (Message.WParam != 0 && (Message.WParam != static_cast<WPARAM>(run_) || !running_)) return;
    // What was shown since the last pass and is now out of view may change unseen from here on.
    for (TControl* c : fresh_) c->MarkStale();
    std::vector<TControl*> inView;
    ControlsInView(inView);
    // Out of view, a control keeps its extremes; its samples only while it is plotted.
    std::vector<TControl*> seen(inView);
    std::sort(seen.begin(), seen.end());
    for (TControl* c : fresh_)
        if (!std::binary_search(seen.begin(), seen.end(), c)) history_.Forget(static_cast<uint32_t>(c->Tag()));
    fresh_.clear();
    const int stops = stops_;
    const double seconds = RunSeconds();
    history_.BeginPass(seconds);
    // The recording reads every component in messages of its own, between passes.
    recording_->PassBegins();
    plot_->PassBegins();
    for (TControl* c : inView) {
        if (!ShowsReceived(*c)) continue;
        c->MarkStale();
        BringUpToDate(*c);
        // With the lock free again, so that an input handled here finds it.
        Application.ProcessMessages();
        if (stops_ != stops) break;
    }
    if (stops_ == stops) ReadPlotted();
    recording_->PassEnded();
    // The picture is drawn when the system next paints, with the pass and its lock behind it.
    plot_->PassEnded();
}

void TLivePanel::ReadPlotted() {
    const std::vector<intptr_t>& plotted = plot_->Plotted();
    if (!running_ || plotted.empty()) return;
    double values[kMostTraces];
    uint32_t which[kMostTraces];
    size_t n = 0;
    try {
        MathLockGuard lock;
        if (!lock.Held()) return;
        for (intptr_t t : plotted) {
            const auto c = static_cast<uint32_t>(t);
            // Read in view by this pass already.
            if (!history_.Last(c, 0).GapAfter()) continue;
            const TControlKind* kind = KindOf(t);
            if (kind == nullptr || kind->HistorySample == nullptr || n == kMostTraces) continue;
            values[n] = kind->HistorySample(t);
            which[n++] = c;
        }
    } catch (const ERangeError&) {
        // As a control's refresh: what was read is kept, the rest waits for the next pass.
    }
    for (size_t i = 0; i < n; ++i) history_.Record(which[i], values[i]);
}

void TLivePanel::WMAffMesTdLed(TMessage&) { LedFoncTrl->SetStatus(!LedFoncTrl->Status()); }

}  // namespace varnodelt

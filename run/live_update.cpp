// WM_AFF_MES and WM_AFF_LED: the controls in view show their components' received values.
#include "run/live_panel.h"

#include <algorithm>

#include "boundary/module_state.h"
#include "platform/module/application.h"
#include "run/aids/face_values.h"
#include "run/base/math_lock.h"
#include "run/presets/panel_presets.h"
#include "run/plot/plot_window.h"
#include "run/recording/panel_recording.h"

namespace varnodelt {

using namespace platform;

bool TLivePanel::ShowsReceived(TControl& c) {
    const TControlKind* kind = components_.KindOf(c);
    return kind != nullptr && kind->ShowReceived != nullptr;
}

void TLivePanel::ShowRead(TPassRead& r) {
    try {
        if (running_) history_.Record(static_cast<uint32_t>(r.Component), r.Sample);
        r.Kind->ShowReceived(*r.Control, r.Component, r.Received);
        KeepShown(r.Component, r.Received);
        face_->Received(*r.Control, r.Component, r.Received);
        if (r.Kind->ShowPeak != nullptr)
            if (const TExtremes* e = history_.Extremes(static_cast<uint32_t>(r.Component)))
                r.Kind->ShowPeak(*r.Control, e->Max);
    } catch (const ERangeError&) {
        // The refresh runs fifty times a second: nothing is shown for this control.
    }
}

void TLivePanel::ReadUnderOneHold(TPassRead* first, size_t count) {
    // The reads alone under the lock: what they change on the panel (drawing, accessibility
    // events) is done without the simulation waiting.
    MathLockGuard lock;
    for (size_t k = 0; k < count; ++k) {
        TPassRead& r = first[k];
        r.Read = false;
        if (!lock.Held()) continue;
        try {
            r.Received = RefAc[r.Component].TypeRecCtrl;
            r.Sample = r.Kind->HistorySample(r.Component);
            r.Read = true;
        } catch (const ERangeError&) {
        }
    }
}

void TLivePanel::RefreshControl(TControl& c) {
    const TControlKind* kind = components_.KindOf(c);
    if (kind == nullptr || kind->ShowReceived == nullptr) return;
    TPassRead r{&c, kind, c.Tag()};
    ReadUnderOneHold(&r, 1);
    if (r.Read) ShowRead(r);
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
    if (c == nullptr || !ShowsReceived(*c)) return;
    if (run_ == 0) {
        face_->ShowsAsIs(*c);
        return;
    }
    const TControlKind* kind = components_.KindOf(*c);
    // One built again may show what it showed before the stop, which the stop switches off.
    if (!running_ && kind->SwitchOff != nullptr) kind->SwitchOff(*c);
    if (running_ || kind->SwitchOff == nullptr)
        c->MarkStale();  // its face follows as it is brought up to date
    else
        face_->ShowsAsIs(*c);
    if (kind->ShowPeak != nullptr) try {
            if (const TExtremes* e = history_.Extremes(static_cast<uint32_t>(c->Tag()))) kind->ShowPeak(*c, e->Max);
        } catch (const ERangeError&) {
        }
}

void TLivePanel::ControlsDropping(intptr_t t, const TComponentSlot& slot) {
    // Far out of view: the next pass would not find it among the fresh ones to give its samples
    // back, so they go now (a plotted one's stay); its extremes stay.
    if (t >= 0) history_.Forget(static_cast<uint32_t>(t));
    std::erase(fresh_, slot.Control);
    std::erase(fresh_, slot.ValueLabel);
}

void TLivePanel::WMAffMesTd(TMessage& Message) {
    if (Message.WParam != 0 && (Message.WParam != static_cast<WPARAM>(run_) || !running_)) return;
    // What was shown since the last pass and is now out of view may change unseen from here on.
    for (TControl* c : fresh_) c->MarkStale();
    inView_.clear();
    ControlsInView(inView_);
    // Out of view, a control keeps its extremes; its samples only while it is plotted.
    seen_.assign(inView_.begin(), inView_.end());
    std::sort(seen_.begin(), seen_.end());
    for (TControl* c : fresh_)
        if (!std::binary_search(seen_.begin(), seen_.end(), c)) history_.Forget(static_cast<uint32_t>(c->Tag()));
    fresh_.clear();
    reads_.clear();
    for (TControl* c : inView_) {
        const TControlKind* kind = components_.KindOf(*c);
        if (kind != nullptr && kind->ShowReceived != nullptr) reads_.push_back({c, kind, c->Tag()});
    }
    const int stops = stops_;
    const uint64_t layout = ChildrenVersion();
    history_.BeginPass(RunSeconds());
    // The recording reads every component in messages of its own, between passes.
    recording_->PassBegins();
    plot_->PassBegins();
    // One hold of the maths mutex per batch, a screenful being one batch; what was read is then
    // shown with the lock free. Between batches an input or a stop gets its turn.
    for (size_t first = 0; first < reads_.size(); first += kReadsPerHold) {
        const size_t count = std::min(kReadsPerHold, reads_.size() - first);
        ReadUnderOneHold(&reads_[first], count);
        HoldInvalidation();
        for (size_t k = first; k < first + count; ++k) {
            TPassRead& r = reads_[k];
            r.Control->ClearStale();
            fresh_.push_back(r.Control);
            if (r.Read) ShowRead(r);
        }
        ReleaseInvalidation();
        if (first + count >= reads_.size()) break;
        Application.ProcessMessages();
        // A stop, or children built, freed or moved there: the rest waits for the next pass.
        if (stops_ != stops || ChildrenVersion() != layout) break;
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

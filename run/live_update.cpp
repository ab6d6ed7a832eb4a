// WM_AFF_MES and WM_AFF_LED: the controls in view show their components' received values.
#include "run/live_panel.h"

#include <algorithm>
#include <bit>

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

namespace {

// Bit for bit: a digit's value is a segment code, and NaN is NaN.
bool Same(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }

}  // namespace

bool TLivePanel::ShowRead(TPassRead& r, bool mayKeep) {
    try {
        if (running_) history_.Record(static_cast<uint32_t>(r.Component), r.Sample);
        const TExtremes* e = r.Kind->ShowPeak != nullptr ? history_.Extremes(static_cast<uint32_t>(r.Component)) : nullptr;
        // The same value and peak as the control shows: nothing on it would change, its face,
        // its picture and what clients read included.
        if (mayKeep && r.Shown && Same(r.Received, r.ShownReceived) &&
            (r.Kind->ShowPeak == nullptr || (e != nullptr && Same(e->Max, r.ShownPeak))))
            return true;
        r.Shown = false;
        r.Kind->ShowReceived(*r.Control, r.Component, r.Received);
        KeepShown(r.Component, r.Received);
        face_->Received(*r.Control, r.Component, r.Received);
        if (e != nullptr) r.Kind->ShowPeak(*r.Control, e->Max);
        r.ShownReceived = r.Received;
        r.ShownPeak = e != nullptr ? e->Max : 0;
        r.Shown = r.Kind->ShowPeak == nullptr || e != nullptr;
        return true;
    } catch (const ERangeError&) {
        // The refresh runs fifty times a second: nothing more is shown for this control.
        r.Shown = false;
        return false;
    }
}

void TLivePanel::ReadUnderOneHold(TPassRead* first, size_t count, TPlottedRead* plotted, size_t plots) {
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
    for (size_t k = 0; k < plots; ++k) {
        TPlottedRead& p = plotted[k];
        p.Read = false;
        if (!lock.Held()) continue;
        try {
            p.Sample = p.Kind->HistorySample(p.Component);
            p.Read = true;
        } catch (const ERangeError&) {
        }
    }
}

void TLivePanel::RefreshControl(TControl& c) {
    const TControlKind* kind = components_.KindOf(c);
    if (kind == nullptr || kind->ShowReceived == nullptr) return;
    TPassRead r{&c, kind, c.Tag()};
    ReadUnderOneHold(&r, 1);
    if (r.Read) ShowRead(r, false);
    // Shown outside a pass: what the passes know they showed may no longer be so.
    shownKnown_ = false;
}

void TLivePanel::BroughtUpToDate(TControl& c) {
    if (!ShowsReceived(c)) return;
    RefreshControl(c);
    fresh_.push_back(&c);
}

void TLivePanel::MarkAllStale() {
    fresh_.clear();
    shownKnown_ = false;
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
    shownKnown_ = false;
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
    // The pass finds its controls anew: these pointers are about to go.
    readsKnown_ = false;
}

void TLivePanel::FindReadsInView() {
    ControlsInView(inView_);
    reads_.clear();
    seen_.clear();
    for (TControl* c : inView_) {
        const TControlKind* kind = components_.KindOf(*c);
        if (kind == nullptr || kind->ShowReceived == nullptr) continue;
        seen_.push_back({c, reads_.size()});
        reads_.push_back({c, kind, c->Tag()});
    }
    std::sort(seen_.begin(), seen_.end());
    // Found after building what came into view, which may move children.
    readsFound_ = ViewStamp();
    readsKnown_ = true;
}

size_t TLivePanel::PlottedOutOfView() {
    size_t n = 0;
    for (intptr_t t : plot_->Plotted()) {
        if (n == kMostTraces) break;
        if (std::any_of(reads_.begin(), reads_.end(), [t](const TPassRead& r) { return r.Component == t; })) continue;
        const TControlKind* kind = KindOf(t);
        if (kind != nullptr && kind->HistorySample != nullptr) plotted_[n++] = {t, kind};
    }
    return n;
}

void TLivePanel::WMAffMesTd(TMessage& Message) {
    if (Message.WParam != 0 && (Message.WParam != static_cast<WPARAM>(run_) || !running_)) return;
    // The controls in view are found again only when children, scroll or size changed.
    if (!readsKnown_ || ViewStamp() != readsFound_) FindReadsInView();
    if (!shownKnown_) {
        for (TPassRead& r : reads_) r.Shown = false;
        shownKnown_ = true;
    }
    // What was shown since the last pass and is now out of view may change unseen from here on;
    // out of view, a control keeps its extremes, its samples only while it is plotted. One in
    // view past the first batch is stale too until it is read: a stop may end the pass before.
    for (TControl* c : fresh_) {
        const auto it = std::lower_bound(seen_.begin(), seen_.end(), std::pair<TControl*, size_t>{c, 0});
        const bool inView = it != seen_.end() && it->first == c;
        if (!inView || it->second >= kReadsPerHold) c->MarkStale();
        if (!inView) history_.Forget(static_cast<uint32_t>(c->Tag()));
    }
    fresh_.clear();
    const int stops = stops_;
    const uint64_t layout = ChildrenVersion();
    history_.BeginPass(RunSeconds());
    // The recording reads every component in messages of its own, between passes.
    recording_->PassBegins();
    plot_->PassBegins();
    // The plotted controls out of view are read in the last batch's hold.
    const size_t plots = running_ ? PlottedOutOfView() : 0;
    bool plottedRead = false;
    // One hold of the maths mutex per batch, a screenful being one batch; what was read is then
    // shown with the lock free. Between batches an input or a stop gets its turn.
    for (size_t first = 0;; first += kReadsPerHold) {
        const size_t count = std::min(kReadsPerHold, reads_.size() - first);
        const bool last = first + count >= reads_.size();
        if (count > 0 || (last && plots > 0))
            ReadUnderOneHold(reads_.data() + first, count, last ? plotted_ : nullptr, last ? plots : 0);
        plottedRead = last;
        HoldInvalidation();
        for (size_t k = first; k < first + count; ++k) {
            TPassRead& r = reads_[k];
            const bool stale = r.Control->Stale();
            r.Control->ClearStale();
            fresh_.push_back(r.Control);
            if (r.Read) ShowRead(r, !stale);
        }
        ReleaseInvalidation();
        if (last) break;
        Application.ProcessMessages();
        // A stop, or children built, freed or moved there: the rest waits for the next pass.
        if (stops_ != stops || ChildrenVersion() != layout) break;
    }
    if (plottedRead)
        RecordPlotted(plots);
    else if (stops_ == stops)
        ReadPlotted();
    recording_->PassEnded();
    // The picture is drawn when the system next paints, with the pass and its lock behind it.
    plot_->PassEnded();
}

void TLivePanel::RecordPlotted(size_t plots) {
    for (size_t k = 0; k < plots; ++k)
        if (plotted_[k].Read) history_.Record(static_cast<uint32_t>(plotted_[k].Component), plotted_[k].Sample);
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

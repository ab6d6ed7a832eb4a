// TLivePanel, the panel at work: runs started and stopped from its button, the refresh of what
// it shows, the operator's inputs written to the host, the exact-value aids. Lives on the host's
// thread that called DoClick, like the panel it extends; every method runs there.
#pragma once

#include <memory>
#include <vector>

#include "panel/fen_varnodelt.h"
#include "run/base/component_controls.h"
#include "run/base/view_settings.h"
#include "run/history/history.h"
#include "run/plot/plot_model.h"
#include "platform/controls/dial.h"
#include "platform/module/entry.h"
#include "platform/module/private_heap.h"

namespace varnodelt {

class TFaceValues;
class TPanelAids;
class TPanelLayoutKeeper;
class TPanelPresets;
class TPanelRecording;
class TPlotWindow;

class TLivePanel final : public TFenVarnodelt {
public:
    TLivePanel();
    // Stops its refresh thread and sends the end lines still owed to the host.
    ~TLivePanel() override;

    bool Busy() const override;
    void AMClick(platform::TObject* Sender) override;
    void WMAffMesTd(platform::TMessage& Message) override;
    void WMAffMesTdLed(platform::TMessage& Message) override;
    void OnChangeRota(platform::TObject* Sender) override;
    void OnClickInt(platform::TObject* Sender) override;
    bool SetDialValue(platform::TDial& dial, double value) override;
    bool SetDialText(platform::TDial& dial, const std::wstring& text) override;
    // Every run gets its end line; only the newest one's resets the button.
    void EndOfRun(int run) override;
    // The run is stopped as the button would stop it, the owed end lines are sent, and the panel
    // deletes itself.
    void WindowGone() override;
    void BroughtUpToDate(platform::TControl& c) override;
    void ControlsBuilt(intptr_t t, const TComponentSlot& slot) override;
    void ControlsDropping(intptr_t t, const TComponentSlot& slot) override;

    // Which control shows which component, and its kind.
    TComponentControls& Components() { return components_; }
    // Typed dial values, value tips, finding by name, copying (run/aids/panel_aids.h).
    TPanelAids& Aids() { return *aids_; }
    // What the passes of the run read of each control they refreshed.
    const THistory& History() const { return history_; }
    // The recording of the run to a file (run/recording/panel_recording.h).
    TPanelRecording& Recording() { return *recording_; }
    // The inputs' settings files and reset (run/presets/panel_presets.h).
    TPanelPresets& Presets() { return *presets_; }
    // Its place, size, scroll and views kept per circuit between openings (run/presets/panel_layout.h).
    TPanelLayoutKeeper& Layout() { return *layout_; }
    // The components plotted, in the legend's order, and plotting one more (Ctrl+G, the context
    // menu's "Plot", a settings file): a ninth is refused with a tip under its control.
    std::vector<intptr_t> PlottedComponents() const;
    void PlotComponent(intptr_t t);
    // The plot window (run/plot/plot_window.h).
    TPlotWindow& Plot() { return *plot_; }
    // Seconds since the run started (0 before the first).
    double RunSeconds() const;
    // When the current run started, as the system's local time.
    const SYSTEMTIME& RunStartedAt() const { return startedAt_; }
    // How the panel shows its values (the context menu's choices), and a change of them, which
    // shows every value anew.
    const TViewSettings& View() const;
    void ApplyView(const TViewSettings& view);
    // The values on the face, tips' and accessibility clients' texts (run/aids/face_values.h).
    TFaceValues& Face() { return *face_; }

private:
    // Brings the run to what the button shows, one start or stop at a time.
    void Settle();
    void Start();
    void Stop();
    // A control that shows its component's received value (not the run LED).
    bool ShowsReceived(platform::TControl& c);
    // One control's read in a pass: taken under the maths lock, shown after it is let go.
    struct TPassRead {
        platform::TControl* Control;
        const TControlKind* Kind;
        intptr_t Component;
        double Received = 0, Sample = 0;
        bool Read = false;
        // What the passes last showed on it (Shown: known): the same again is not shown anew.
        bool Shown = false;
        double ShownReceived = 0, ShownPeak = 0;
    };
    // A plotted component out of view, read in the pass's last hold.
    struct TPlottedRead {
        intptr_t Component;
        const TControlKind* Kind;
        double Sample = 0;
        bool Read = false;
    };
    // Reads far more than a screenful holds stay well under a millisecond's hold.
    static constexpr size_t kReadsPerHold = 1024;
    void ReadUnderOneHold(TPassRead* first, size_t count, TPlottedRead* plotted = nullptr, size_t plots = 0);
    // The read's sample into the history, and the read shown unless `mayKeep` and the control
    // shows it already; false where a range error ended the showing part-way.
    bool ShowRead(TPassRead& r, bool mayKeep);
    // The pass's reads as they were found in view; found again only when the view changed.
    void FindReadsInView();
    // The plotted components the pass reads out of view (at most kMostTraces), into plotted_.
    size_t PlottedOutOfView();
    // A stale control's read alone, when it is drawn or read between passes.
    void RefreshControl(platform::TControl& c);
    void MarkAllStale();
    void SendOwedEndLines();
    // The end-of-run steps of `run`: its end line, and the button reset for the newest run.
    void PerformEnd(int run);
    void ReleaseHeldEnd();
    void Dispose();
    // The plotted controls the pass did not read in view, read under one hold.
    void ReadPlotted();
    void RecordPlotted(size_t plots);

    int stops_ = 0;  // stop requests so far: a pass tests it between controls
    // Brought up to date since the last pass: stale again once the pass finds them out of view.
    std::vector<platform::TControl*> fresh_;
    // A pass's own buffers, kept so that a pass allocates nothing.
    std::vector<platform::TControl*> inView_;
    std::vector<std::pair<platform::TControl*, size_t>> seen_;  // reads_' controls sorted, with their index
    std::vector<TPassRead> reads_;
    platform::TForm::TViewStamp readsFound_{};  // the view reads_ was found in
    bool readsKnown_ = false;
    // Cleared by whatever shows a control outside the passes: their Shown marks are then void.
    bool shownKnown_ = false;
    TPlottedRead plotted_[kMostTraces];
    int run_ = 0;
    int endsOwed_ = 0;           // runs started whose end line is not yet sent
    int stopLineSent_ = 0;       // the newest run whose stop line the host has
    int heldEnd_ = 0;            // a run that ended before its stop line was out, or 0
    bool running_ = false;       // started and not stopped (the host was told so)
    bool inTransition_ = false;  // a start or stop is under way on the stack
    bool gone_ = false;
    DWORD thread_ = GetCurrentThreadId();  // the panel's, where its handlers run
    platform::UniqueHandle stopping_;  // the previous run's thread, until it has ended
    TComponentControls components_{*this};
    // The history's memory, given back whole with the panel.
    platform::TPrivateHeap historyHeap_;
    THistory history_{&historyHeap_};
    LARGE_INTEGER startCount_{};  // the performance counter at the run's start
    SYSTEMTIME startedAt_{};
    std::unique_ptr<TPanelRecording> recording_;
    std::unique_ptr<TFaceValues> face_;
    std::unique_ptr<TPanelAids> aids_;
    std::unique_ptr<TPanelPresets> presets_;
    std::unique_ptr<TPanelLayoutKeeper> layout_;
    std::unique_ptr<TPlotWindow> plot_;  // after the aids: its window goes first
};

// A new panel at work, for DoClick.
TFenVarnodelt* NewLivePanel();

}  // namespace varnodelt

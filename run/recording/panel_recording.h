// The panel's recording of a run to a CSV file: Ctrl+R or the context menu's "Record…" asks for
// the file with the system's Save As dialog and starts it; Ctrl+R again, the end of the run, the
// panel's close and the library's unload stop it. The components are read in messages of their
// own posted after each refresh pass, so that a pass never waits for a sweep of the whole circuit;
// the first of a sweep is posted by a relay thread, so that the pass itself posts nothing. All on
// the panel's thread.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "run/base/view_settings.h"
#include "run/recording/post_relay.h"
#include "run/recording/recorder.h"

namespace varnodelt {

class TFenVarnodelt;

class TPanelRecording final : public IRecordSource {
public:
    // A posted message of the panel's: the next batch of the sweep; wParam the pass's sweep.
    static constexpr UINT kBatchMessage = WM_USER + 3;
    static constexpr UINT kMenuRecord = 1;
    static constexpr UINT kMenuPlot = 2;

    // Attaches itself to the panel's context menu and batch message; lives as long as the panel.
    // `runSeconds` tells the seconds since the run started, the time a row is given.
    TPanelRecording(TFenVarnodelt& panel, std::function<double()> runSeconds);
    // A recording still on is ended, its file flushed and closed.
    ~TPanelRecording();
    TPanelRecording(const TPanelRecording&) = delete;
    TPanelRecording& operator=(const TPanelRecording&) = delete;

    // Ctrl+R and "Record…": stops a recording that is on, else asks for a file and starts one.
    void Toggle();
    // Starts recording into `path` (no dialog); false, with the message shown, when it cannot.
    bool StartInto(const std::wstring& path);
    void Stop();
    bool Recording() const { return recorder_.Recording(); }
    // A refresh pass begins and ends: a batch that comes in the messages a pass handles between
    // its controls waits for the pass to end; at the end a sweep begins for its row, or the one
    // under way goes on.
    void PassBegins() { inPass_ = true; }
    void PassEnded();
    // The context menu's "Plot": the component it is for (-1: no item; `keyboard`: the menu came
    // from the keyboard, else from the pointer), and plotting it.
    std::function<intptr_t(bool keyboard)> PlotTarget;
    std::function<void(intptr_t t)> Plot;
    // What the sweeps have read and cut so far (run/recording/recorder.h).
    const TRecorder::TStats& Stats() const { return recorder_.Stats(); }
    // The panel's view settings for the context menu's view items, and their change (unset: none).
    std::function<TViewSettings()> ViewOf;
    std::function<void(const TViewSettings&)> ApplyView;

    // Entries of other parts of the panel on its context menu, after the recording's: they add
    // theirs to the menu, and are told the command chosen (true: it was theirs).
    std::function<void(HMENU menu)> AddMenuItems;
    std::function<bool(UINT command)> MenuChosen;

    // IRecordSource, on the panel's thread.
    bool Lock() override;
    void Unlock() override;
    bool Read(size_t k, double& value) override;

private:
    void Batch(WPARAM sweep);
    // The sweep's next batch posted, by the relay where there is one.
    void AskBatch(WPARAM sweep);
    void ShowMark(bool on);
    void Ended(TRecordStatus status);
    void ContextMenu(LPARAM where);
    std::wstring AskFile();

    TFenVarnodelt& panel_;
    std::function<double()> runSeconds_;
    TRecorder recorder_;
    std::unique_ptr<TPostRelay> relay_;  // while recording: posts what a pass asks for
    std::wstring caption_;      // the panel's caption before the mark was added
    WPARAM sweep_ = 0;          // the sweep under way; a batch of an older one does nothing
    bool sweeping_ = false;
    bool inPass_ = false;
    bool resume_ = false;       // a batch came during the pass: posted again at its end
    bool stamped_ = false;      // the sweep's row has its time
    double sweepSeconds_ = 0;   // that time: when the sweep's first batch was read
};

// The text of a recording's failure in the host's language.
std::wstring RecordFailureText(TRecordStatus status);
// The dialog's first name: the caption, the date and time, characters no file name takes replaced.
std::wstring DefaultRecordName(const std::wstring& caption, const SYSTEMTIME& at);

}  // namespace varnodelt

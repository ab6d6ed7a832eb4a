#include "run/recording/panel_recording.h"

#include <cmath>
#include <new>
#include <utility>

#include "boundary/host_tables.h"
#include "boundary/module_state.h"
#include "boundary/texts.h"
#include "panel/control_kinds.h"
#include "panel/panel_texts.h"
#include "panel/fen_varnodelt.h"
#include "run/base/file_dialog.h"
#include "run/base/view_menu.h"
#include "run/recording/csv.h"

namespace varnodelt {

using namespace platform;

namespace {

uint16_t FailureText(TRecordFailure f) {
    switch (f) {
        case TRecordFailure::CannotOpen: return kTextRecordCannotOpen;
        case TRecordFailure::NotWritable: return kTextRecordNotWritable;
        case TRecordFailure::InUse: return kTextRecordInUse;
        case TRecordFailure::DiskFull: return kTextRecordDiskFull;
        case TRecordFailure::NoMemory: return kTextRecordNoMemory;
        default: return kTextRecordWriteFailed;
    }
}

}  // namespace

std::wstring RecordFailureText(TRecordStatus status) {
    return FillIn(LangStr(kTextRecordFailed), {LangStr(FailureText(status.Failure))});
}

std::wstring DefaultRecordName(const std::wstring& caption, const SYSTEMTIME& at) {
    return DatedFileName(caption, at, L".csv");
}

TPanelRecording::TPanelRecording(TFenVarnodelt& panel, std::function<double()> runSeconds)
    : panel_(panel), runSeconds_(std::move(runSeconds)), recorder_(*this, [this](TRecordStatus s) { Ended(s); }) {
    panel.SetMessageHandler(kBatchMessage, [this](TMessage& m) { Batch(m.WParam); });
    panel.SetMessageHandler(WM_CONTEXTMENU, [this](TMessage& m) { ContextMenu(m.LParam); });
    // Shift+F10 is the keyboard's context menu; the system would take F10 into its menu mode.
    panel.SetMessageHandler(WM_SYSKEYDOWN, [this](TMessage& m) {
        if (m.WParam == VK_F10 && GetKeyState(VK_SHIFT) < 0)
            ContextMenu(-1);
        else
            m.Result = DefWindowProcW(panel_.Handle(), m.Msg, m.WParam, m.LParam);
    });
    // The menu key's menu at its release, as the system makes it, made here where it does not.
    panel.SetMessageHandler(WM_KEYUP, [this](TMessage& m) {
        if (m.WParam == VK_APPS)
            ContextMenu(-1);
        else
            m.Result = DefWindowProcW(panel_.Handle(), m.Msg, m.WParam, m.LParam);
    });
}

TPanelRecording::~TPanelRecording() {
    panel_.SetMessageHandler(kBatchMessage, nullptr);
    panel_.SetMessageHandler(WM_CONTEXTMENU, nullptr);
    panel_.SetMessageHandler(WM_SYSKEYDOWN, nullptr);
    panel_.SetMessageHandler(WM_KEYUP, nullptr);
}

void TPanelRecording::Toggle() {
    if (Recording()) {
        Stop();
        return;
    }
    if (const std::wstring path = AskFile(); !path.empty()) StartInto(path);
}

std::wstring TPanelRecording::AskFile() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return AskFilePath({.Owner = panel_.Handle(),
                        .Save = true,
                        .Suggested = DefaultRecordName(panel_.Caption(), now),
                        .FilterName = LangStr(kTextCsvFiles),
                        .Extension = L"csv",
                        .Title = LangStr(kTextRecord)});
}

bool TPanelRecording::StartInto(const std::wstring& path) {
    std::vector<std::string> names;
    names.reserve(CompoCount);
    for (size_t k = 0; k < CompoCount; ++k) names.push_back(Utf8(ComponentName(RefAc[k])));
    const TRecordStatus status = recorder_.Start(path, std::move(names));
    if (status.Failure != TRecordFailure::None) {
        MessageBoxW(panel_.Handle(), RecordFailureText(status).c_str(), LangStr(kTextRecord).c_str(),
                    MB_OK | MB_ICONERROR);
        return false;
    }
    sweeping_ = false;
    try {
        relay_ = std::make_unique<TPostRelay>(panel_.Handle(), kBatchMessage);
        relay_->Start();
    } catch (const std::bad_alloc&) {
        relay_.reset();  // the passes post for themselves
    }
    ShowMark(true);
    return true;
}

void TPanelRecording::Stop() { recorder_.Stop(); }

void TPanelRecording::PassEnded() {
    inPass_ = false;
    const bool resume = std::exchange(resume_, false);
    if (!Recording() || panel_.Handle() == nullptr) return;
    if (sweeping_) {
        // A sweep still under way from an earlier pass makes this pass's row: one row a sweep.
        if (resume) AskBatch(sweep_);
        return;
    }
    sweeping_ = true;
    stamped_ = false;
    AskBatch(++sweep_);
}

void TPanelRecording::AskBatch(WPARAM sweep) {
    if (relay_)
        relay_->Ask(sweep);
    else
        PostMessageW(panel_.Handle(), kBatchMessage, sweep, 0);
}

void TPanelRecording::Batch(WPARAM sweep) {
    if (sweep != sweep_ || !sweeping_ || !Recording()) return;
    if (inPass_) {
        // Each batch posts the next: run from a pass's message handling, the rest of the sweep
        // would run inside that pass, and a pass would cost the whole circuit.
        resume_ = true;
        return;
    }
    if (!stamped_) {
        // The row is given the time its values are read: a thread busy with other messages can
        // come to the first batch well after the pass that asked for it.
        sweepSeconds_ = runSeconds_();
        stamped_ = true;
    }
    switch (recorder_.ReadBatch()) {
        case TBatch::More: PostMessageW(panel_.Handle(), kBatchMessage, sweep_, 0); return;
        case TBatch::SweepEnded: recorder_.Row(sweepSeconds_); break;
        case TBatch::NoLock: break;
    }
    sweeping_ = false;
}

bool TPanelRecording::Lock() {
    const DWORD r = WaitForSingleObject(MathMutex, INFINITE);
    if (r == WAIT_ABANDONED) ReleaseMutex(MathMutex);
    return r == WAIT_OBJECT_0;
}

void TPanelRecording::Unlock() { ReleaseMutex(MathMutex); }

bool TPanelRecording::Read(size_t k, double& value) {
    const TControlKind* kind = panel_.KindOf(static_cast<intptr_t>(k));
    if (kind == nullptr || kind->HistorySample == nullptr) return false;
    value = kind->HistorySample(static_cast<intptr_t>(k));
    return true;
}

void TPanelRecording::ShowMark(bool on) {
    // The run LED, beside the On/Off button, turns red while recording; the caption, which is
    // the panel's accessible name, says so.
    if (on) {
        caption_ = panel_.Caption();
        panel_.SetCaption(RecordingCaption(caption_));
    } else {
        panel_.SetCaption(caption_);
    }
    if (panel_.LedFoncTrl != nullptr) {
        panel_.LedFoncTrl->SetColorOn(on ? clRed : clLime);
        panel_.LedFoncTrl->SetAccessName(on ? LangStr(kTextRunLed) + L", " + LangStr(kTextRecording)
                                            : LangStr(kTextRunLed));
    }
}

void TPanelRecording::Ended(TRecordStatus status) {
    sweeping_ = false;
    relay_.reset();
    ShowMark(false);
    if (status.Failure != TRecordFailure::None && panel_.Handle() != nullptr)
        MessageBoxW(panel_.Handle(), RecordFailureText(status).c_str(), LangStr(kTextRecord).c_str(),
                    MB_OK | MB_ICONERROR);
}

void TPanelRecording::ContextMenu(LPARAM where) {
    HMENU menu = CreatePopupMenu();
    if (menu == nullptr) return;
    const std::wstring item = LangStr(Recording() ? kTextStopRecording : kTextRecord);
    AppendMenuW(menu, MF_STRING, kMenuRecord, item.c_str());
    if (ViewOf) AppendViewMenu(menu, ViewOf());
    if (AddMenuItems) AddMenuItems(menu);
    POINT p{static_cast<short>(LOWORD(where)), static_cast<short>(HIWORD(where))};
    const bool keyboard = where == static_cast<LPARAM>(-1) || (p.x == -1 && p.y == -1);
    const intptr_t plotted = PlotTarget ? PlotTarget(keyboard) : -1;
    if (plotted >= 0) {
        const std::wstring plot = LangStr(kTextPlot);
        AppendMenuW(menu, MF_STRING, kMenuPlot, plot.c_str());
    }
    if (keyboard) {
        // From the keyboard (Shift+F10, the menu key): at the window's top left corner.
        p = {0, 0};
        ClientToScreen(panel_.Handle(), &p);
    }
    const UINT cmd = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, p.x, p.y, 0, panel_.Handle(), nullptr);
    DestroyMenu(menu);
    if (cmd == kMenuRecord)
        Toggle();
    else if (cmd == kMenuPlot && Plot)
        Plot(plotted);
    else if (const std::optional<TViewSettings> view = ViewOf && ApplyView ? ViewAfter(cmd, ViewOf()) : std::nullopt)
        ApplyView(*view);
    else if (cmd != 0 && MenuChosen)
        MenuChosen(cmd);
}

}  // namespace varnodelt

// The On/Off button and the panel's form-level handlers: start, stop, close, help, end of run.
#include <limits>
#include <utility>

#include "boundary/host_messages.h"
#include "boundary/module_state.h"
#include "boundary/texts.h"
#include "panel/plugin_object.h"
#include "run/live_panel.h"
#include "platform/controls/led.h"
#include "platform/module/application.h"
#include "platform/module/entry.h"
#include "platform/module/foreign_call.h"
#include "run/aids/face_values.h"
#include "run/recording/panel_recording.h"
#include "run/visual_rec.h"

namespace varnodelt {

using namespace platform;

namespace {

// A stopping refresh thread ends within one send once its stop is requested; this bounds the
// wait for one that does not (the system starved it), which is then left to end by itself.
constexpr DWORD kStoppingThreadWaitMs = 1000;

// Waits for a stopping refresh thread to end while handling what is sent to this thread (its last
// refresh and its end-of-run), nothing posted.
void AwaitEnded(UniqueHandle& thread) {
    if (!thread) return;
    const ULONGLONG end = GetTickCount64() + kStoppingThreadWaitMs;
    for (ULONGLONG now = GetTickCount64(); now < end; now = GetTickCount64()) {
        const HANDLE h = thread.get();
        const DWORD r = MsgWaitForMultipleObjectsEx(1, &h, static_cast<DWORD>(end - now), QS_SENDMESSAGE, 0);
        if (r != WAIT_OBJECT_0 + 1) break;
        MSG m;
        PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
    thread.reset();
}

UniqueHandle DuplicateOf(HANDLE h) {
    HANDLE copy = nullptr;
    if (h == nullptr ||
        !DuplicateHandle(GetCurrentProcess(), h, GetCurrentProcess(), &copy, SYNCHRONIZE, FALSE, 0))
        return UniqueHandle();
    return UniqueHandle(copy);
}

void SendEndLine() {
    // The date is read from the clock first, the time afterwards.
    std::wstring line = LangStr(kTextEnd);
    line += ShortDateText();
    line += LangStr(kTextAtTime);
    line += LongTimeText();
    SendLine(line, kLineNormal);
}

}  // namespace

void TLivePanel::AMClick(TObject*) {
    // A click while a start or stop is under way (the host handling messages inside its answer)
    // is taken up by the loop of that step once it is done: one run at a time, steps in order.
    if (inTransition_) return;
    Settle();
    if (gone_) Dispose();
}

void TLivePanel::Settle() {
    inTransition_ = true;
    // A range error, or a fault in the host's answer, ends the step; it never reaches the button.
    try {
        for (;;) {
            const bool wanted = !gone_ && AM->Down();
            if (wanted == running_) break;
            if (wanted) {
                Start();
            } else {
                Stop();
                // Before the next start's lines: each run's lines in their order.
                ReleaseHeldEnd();
            }
        }
    } catch (const ERangeError&) {
    } catch (const EExternalException&) {
    }
    inTransition_ = false;
    // A stop that failed part way still owes the host its end line.
    ReleaseHeldEnd();
}

void TLivePanel::Start() {
    running_ = true;
    // The run's number first: the end-of-run of the previous one, handled while it is awaited,
    // is then a stale one and leaves the button to this run.
    ++run_;
    ++endsOwed_;
    AwaitEnded(stopping_);
    SendToHost(WM_HOST_RUN, 1, 0);
    AM->SetCaption(LangStr(kTextOn));
    AM->SetColor(clLime);
    SendLine(LangStr(kTextOn), kLineRun);
    RunState = 1;
    RefPa[ParamIndex] = 1.0;
    LedFoncTrl->SetStatus(true);
    QueryPerformanceCounter(&startCount_);
    GetLocalTime(&startedAt_);
    history_.Start();
    // The peaks of the last run go: each run holds its own. A control not built yet is built
    // without one.
    ForEachBuilt([this](TControl& c) {
        if (const TControlKind* kind = components_.KindOf(c); kind && kind->ShowPeak)
            kind->ShowPeak(c, std::numeric_limits<double>::quiet_NaN());
    });
    MarkAllStale();
    if (Handle() != nullptr) RefreshThread.store(TVisualRec::Create(Handle(), run_, PanelControlCount));
}

void TLivePanel::Stop() {
    running_ = false;
    recording_->Stop();
    if (TVisualRec* thread = RefreshThread.exchange(nullptr)) {
        stopping_ = DuplicateOf(thread->Handle());
        thread->Terminate();  // awaited by the next start, not here
    }
    ++stops_;
    SendToHost(WM_HOST_RUN, 0, 0);
    SendLine(LangStr(kTextOff), kLineRun);
    stopLineSent_ = run_;
    AM->SetColor(clBlack);
    AM->SetCaption(LangStr(kTextOff));
    RunState = 0;
    RefPa[ParamIndex] = 0.0;
    // Switched off in full: no later read brings back the value of the run. A control not
    // built yet is built switched off.
    shownKnown_ = false;
    ForEachBuilt([this](TControl& c) {
        if (const TControlKind* kind = components_.KindOf(c); kind && kind->SwitchOff) {
            c.ClearStale();
            kind->SwitchOff(c);
            face_->ShowsAsIs(c);
        }
    });
    LedFoncTrl->SetStatus(false);
}

void TLivePanel::EndOfRun(int run) {
    if (endsOwed_ == 0) return;
    // A host whose stop handler waits while letting sent messages in (a thread's WaitFor) hands
    // the end over before the stop line is out: it is held until then.
    if (run > stopLineSent_) {
        heldEnd_ = run;
        return;
    }
    PerformEnd(run);
}

void TLivePanel::ReleaseHeldEnd() {
    if (const int run = std::exchange(heldEnd_, 0); run != 0) PerformEnd(run);
}

void TLivePanel::PerformEnd(int run) {
    if (endsOwed_ == 0) return;
    --endsOwed_;
    // Every run gets its end line; only the newest one's resets the button, unless the host asked
    // for a new run while it was handling the stop.
    if (run == run_ && !AM->Down()) {
        AM->SetCaption(LangStr(kTextOff));
        AM->SetDown(false);
        AM->SetColor(clBlack);
    }
    SendEndLine();
}

void TLivePanel::SendOwedEndLines() {
    heldEnd_ = 0;
    for (; endsOwed_ > 0; --endsOwed_) SendEndLine();
}

void TLivePanel::WindowGone() {
    gone_ = true;
    // The next DoClick opens a new panel.
    ForgetPanel(this);
    // The step under way on this thread stops the run and disposes; one under way on a thread
    // that ended with its windows will never go on.
    if (inTransition_ && GetCurrentThreadId() == thread_) return;
    Settle();
    Dispose();
}

void TLivePanel::Dispose() {
    // Its refresh thread cannot reach a window that is gone: the end lines are sent from here.
    SendOwedEndLines();
    DeleteWhenIdle();
}

}  // namespace varnodelt

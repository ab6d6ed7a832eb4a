#include "run/visual_rec.h"

#include "panel/fen_varnodelt.h"
#include "platform/module/entry.h"

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace varnodelt {

std::atomic<int> LiveRefreshThreads{0};
std::atomic<TVisualRec*> RefreshThread{nullptr};

void ResetRunState() { RefreshThread.store(nullptr); }

TVisualRec* TVisualRec::Create(HWND Hwdle, int run, int controls) {
    auto* thread = new TVisualRec(Hwdle, run, controls);
    thread->Start();
    return thread;
}

TVisualRec::TVisualRec(HWND hwdle, int run, int controls) : Hwdle(hwdle), run_(run), controls_(controls) {
    FreeOnTerminate = true;
    Priority = platform::tpNormal;
    // The system's default tick (15.6 ms) would stretch a plain 20 ms sleep to about 31 ms.
    timer_ = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
    ++LiveRefreshThreads;
}

TVisualRec::~TVisualRec() {
    if (timer_ != nullptr) CloseHandle(timer_);
    --LiveRefreshThreads;
}

void TVisualRec::Wait20() {
    LARGE_INTEGER due;
    due.QuadPart = -static_cast<LONGLONG>(kPassWaitMs) * 10000;  // relative, in 100 ns
    // The stop request ends the wait at once: a stopping thread is gone within one send.
    if (timer_ != nullptr && SetWaitableTimer(timer_, &due, 0, nullptr, nullptr, FALSE)) {
        const HANDLE both[2] = {StopEvent(), timer_};
        const DWORD r = WaitForMultipleObjects(2, both, FALSE, INFINITE);
        if (r == WAIT_OBJECT_0 || r == WAIT_OBJECT_0 + 1) return;
    }
    WaitForSingleObject(StopEvent(), kPassWaitMs);
}

bool TVisualRec::PanelVanished() const { return !Terminated() && !IsWindow(Hwdle); }

// The thread that made the panel ended and the system destroyed its windows without a message:
// nobody is left to hand the end of the run to. The run is stopped by the next DoClick, which
// finds the panel gone; the window's module reference is given back from here, so that a host
// that never calls again can still unload the library.
void TVisualRec::EndUnseen() {
    platform::ReleaseModuleOfWindow(Hwdle);
    TVisualRec* self = this;
    if (RefreshThread.compare_exchange_strong(self, nullptr)) return;
    // A stop took this thread and is asking it to stop: its request is awaited, the flag last.
    while (!Terminated()) WaitForSingleObject(StopEvent(), INFINITE);
}

void TVisualRec::Execute() {
    // The stop request is tested before each pass, before each send and after each cycle; the
    // panel tests it again between the controls of a pass. After each send, a window that went
    // unseen ends the thread.
    do {
        SendMessageW(Hwdle, WM_AFF_LED, 0, 0);
        if (PanelVanished()) return EndUnseen();
        for (int pass = 0; pass < kPassesPerCycle && !Terminated(); ++pass) {
            Wait20();
            if (controls_ > 0 && !Terminated()) SendMessageW(Hwdle, WM_AFF_MES, static_cast<WPARAM>(run_), 0);
            if (PanelVanished()) return EndUnseen();
        }
    } while (!Terminated());
    // Performed on the panel's thread; a panel that is gone receives nothing.
    SendMessageW(Hwdle, WmEndOfRun(), static_cast<WPARAM>(run_), 0);
}

}  // namespace varnodelt

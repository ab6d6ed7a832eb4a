#include "platform/module/thread.h"

#include "platform/module/entry.h"

namespace platform {

namespace {

int SystemPriority(TThreadPriority p) {
    switch (p) {
        case tpLowest: return THREAD_PRIORITY_LOWEST;
        case tpLower: return THREAD_PRIORITY_BELOW_NORMAL;
        case tpNormal: return THREAD_PRIORITY_NORMAL;
        case tpHigher: return THREAD_PRIORITY_ABOVE_NORMAL;
        case tpHighest: return THREAD_PRIORITY_HIGHEST;
    }
    return THREAD_PRIORITY_NORMAL;
}

}  // namespace

TThread::TThread() = default;

TThread::~TThread() {
    if (stopEvent_) CloseHandle(stopEvent_);
    if (!handle_) return;
    // A self-freeing thread runs this on itself; waiting would never end.
    if (GetCurrentThreadId() != id_) {
        Terminate();
        WaitForSingleObject(handle_, INFINITE);
    }
    CloseHandle(handle_);
}

void TThread::WaitFor() {
    if (handle_ && GetCurrentThreadId() != id_) WaitForSingleObject(handle_, INFINITE);
}

void TThread::Start() {
    if (handle_) return;
    module_ = AcquireModule();
    const OutsideFloatingPoint outside = CurrentOutsideFloatingPoint();
    outsideMxcsr_ = outside.mxcsr;
    outsideX87_ = outside.x87;
    // A stack of a megabyte, not the executable's default: Wine commits a thread's whole stack,
    // and a panel's threads (the refresh, the recording's writer) use a few kilobytes of theirs.
    handle_ = CreateThread(nullptr, kStackBytes, &TThread::Run, this, CREATE_SUSPENDED | STACK_SIZE_PARAM_IS_A_RESERVATION,
                           &id_);
    if (!handle_) {
        if (module_) FreeLibrary(module_);
        module_ = nullptr;
        return;
    }
    SetThreadPriority(handle_, SystemPriority(Priority));
    // Once resumed, a self-freeing thread may already be gone: touch no member after this.
    ResumeThread(handle_);
}

DWORD WINAPI TThread::Run(void* self) {
    auto* t = static_cast<TThread*>(self);
    const HMODULE module = t->module_;
    {
        FloatingPointScope fp(OutsideFloatingPoint{t->outsideMxcsr_, t->outsideX87_});
        try {
            t->Execute();
        } catch (...) {
            // An escaping exception would end the whole host process.
        }
        if (t->FreeOnTerminate) delete t;
    }
    // Never returns into this module: it may be unmapped by this very call.
    if (module) FreeLibraryAndExitThread(module, 0);
    return 0;
}

}  // namespace platform

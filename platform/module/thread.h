// A worker thread object: created, then started; frees itself after Execute when
// FreeOnTerminate is set. A started thread holds its own reference to the module and gives it
// back as it exits, so that a host's FreeLibrary never unmaps the code it runs. Knows nothing of
// hosts or components.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>

namespace platform {

enum TThreadPriority { tpLowest, tpLower, tpNormal, tpHigher, tpHighest };

class TThread {
public:
    TThread();
    // Waits for a started thread that does not free itself. By then the derived part is gone:
    // a class whose Execute uses its own members calls Terminate() and WaitFor() in its destructor.
    virtual ~TThread();
    TThread(const TThread&) = delete;
    TThread& operator=(const TThread&) = delete;

    // Starts Execute on a new thread with the priority set; call once, after construction.
    void Start();
    static constexpr size_t kStackBytes = 1024 * 1024;  // reserved for Execute's stack
    // The stop request, from any thread: wakes a wait on StopEvent(), sets the flag and returns.
    // The flag last: a self-freeing thread that sees it may be gone at once.
    void Terminate() {
        SetEvent(stopEvent_);
        terminated_.store(true);
    }
    bool Terminated() const { return terminated_.load(); }
    // Waits until Execute has returned (at once when never started); not on a self-freeing thread.
    void WaitFor();

    bool FreeOnTerminate = false;
    TThreadPriority Priority = tpNormal;
    DWORD ThreadID() const { return id_; }
    HANDLE Handle() const { return handle_; }

protected:
    // Runs on the new thread with the library's floating-point state; its calls out run under the
    // state that calls out of the starting thread had (the host's).
    virtual void Execute() = 0;
    // Signalled by Terminate (manual reset).
    HANDLE StopEvent() const { return stopEvent_; }

private:
    static DWORD WINAPI Run(void* self);
    std::atomic<bool> terminated_{false};
    HANDLE stopEvent_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HMODULE module_ = nullptr;
    uint32_t outsideMxcsr_ = 0;  // the starting thread's state for calls out
    uint16_t outsideX87_ = 0;
    HANDLE handle_ = nullptr;
    DWORD id_ = 0;
};

}  // namespace platform

// The library's own holds of one mutex, timed from inside its process: its imports of
// WaitForSingleObject and ReleaseMutex are pointed at wrappers that time, per thread, the span
// from the outermost wait's return to the matching release. What the system adds around the
// hold (waking the thread, the server's reply) is outside that span: the simulation thread's
// waits include it, this does not, so the two side by side say which one a long wait was.
#pragma once

#include <windows.h>

namespace bench {

class HoldWatch {
public:
    // Points `library`'s imports at the wrappers for `mutex`; undone by the destructor.
    // Runs on the benchmark's thread, with no call of the library's running.
    HoldWatch(HMODULE library, HANDLE mutex);
    ~HoldWatch();
    HoldWatch(const HoldWatch&) = delete;
    HoldWatch& operator=(const HoldWatch&) = delete;

    bool Installed() const { return installed_; }
    void Reset();
    double LongestUs() const;
    long long Holds() const;

private:
    HMODULE library_;
    bool installed_ = false;
    void* wait_ = nullptr;     // the slots' own targets, put back at the end
    void* release_ = nullptr;
};

}  // namespace bench

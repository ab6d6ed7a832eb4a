// MathMutex held for one handler: taken with an unbounded wait, released when the guard ends
// (also when a range error ends the handler). An abandoned wait counts as failed and the mutex,
// which this thread then owns, is released at once.
#pragma once

#include <windows.h>

#include "boundary/module_state.h"

namespace varnodelt {

class MathLockGuard {
public:
    MathLockGuard() {
        const DWORD r = WaitForSingleObject(MathMutex, INFINITE);
        if (r == WAIT_ABANDONED) ReleaseMutex(MathMutex);
        held_ = r == WAIT_OBJECT_0;
    }
    ~MathLockGuard() {
        if (held_) ReleaseMutex(MathMutex);
    }
    MathLockGuard(const MathLockGuard&) = delete;
    MathLockGuard& operator=(const MathLockGuard&) = delete;

    bool Held() const { return held_; }

private:
    bool held_ = false;
};

}  // namespace varnodelt

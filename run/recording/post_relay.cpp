/*
 * Folds repeated asks into one flag and one stored wParam, both under lock_. Ask sets them;
 * Execute copies and clears them, then posts with the lock released, so an asker never waits for a
 * post. The destructor raises the stop flag, wakes the thread and waits for it before the members
 * go.
 */
#include "run/recording/post_relay.h"

namespace varnodelt {

TPostRelay::TPostRelay(HWND window, UINT message) : window_(window), message_(message) {}

TPostRelay::~TPostRelay() {
    AcquireSRWLockExclusive(&lock_);
    stopping_ = true;
    ReleaseSRWLockExclusive(&lock_);
    WakeConditionVariable(&wake_);
    Terminate();
    WaitFor();
}

void TPostRelay::Ask(WPARAM wParam) {
    if (Handle() == nullptr) {
        PostMessageW(window_, message_, wParam, 0);
        return;
    }
    AcquireSRWLockExclusive(&lock_);
    // A flag already up means the thread has yet to take it and will read the newer wParam: asks
    // of 5 and then 7 post only 7.
    const bool waking = !asked_;
    asked_ = true;
    wParam_ = wParam;
    ReleaseSRWLockExclusive(&lock_);
    if (waking) WakeConditionVariable(&wake_);
}

void TPostRelay::Execute() {
    for (;;) {
        AcquireSRWLockExclusive(&lock_);
        while (!asked_ && !stopping_) SleepConditionVariableSRW(&wake_, &lock_, INFINITE, 0);
        const bool stopping = stopping_;
        const WPARAM wParam = wParam_;
        asked_ = false;
        ReleaseSRWLockExclusive(&lock_);
        if (stopping) return;
        PostMessageW(window_, message_, wParam, 0);
    }
}

}  // namespace varnodelt

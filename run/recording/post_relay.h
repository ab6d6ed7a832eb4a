// A thread that posts one message to a window on another thread's behalf. Under Wine every
// PostMessage is a round trip through the wineserver (10-30 us); asking this thread is a flag
// and a wake of a condition variable, which stays in the process. Asks made before the message
// went out are one message, with the last ask's wParam. A thread of the library's
// (platform::TThread): it holds its own reference to the module.
#pragma once

#include <windows.h>

#include "platform/module/thread.h"

namespace varnodelt {

class TPostRelay final : public platform::TThread {
public:
    // `window` and `message`: where Ask posts. Not started: Start() it; when its thread could not
    // be had, Handle() is null and Ask posts itself.
    TPostRelay(HWND window, UINT message);
    // Ends the thread, an ask not yet posted dropped.
    ~TPostRelay() override;

    // Any thread: `message` with `wParam` posted soon.
    void Ask(WPARAM wParam);

protected:
    void Execute() override;

private:
    HWND window_;
    UINT message_;
    SRWLOCK lock_ = SRWLOCK_INIT;
    CONDITION_VARIABLE wake_ = CONDITION_VARIABLE_INIT;
    bool asked_ = false;     // under lock_
    bool stopping_ = false;  // under lock_
    WPARAM wParam_ = 0;      // under lock_
};

}  // namespace varnodelt

// The message pump of a host's thread, and the windows found on it, for hosts that drive a panel
// without a user.
#pragma once

#include <windows.h>

#include <functional>

namespace hostkit {

// Dispatches every message now waiting on this thread.
void Pump();
// Dispatches the thread's waiting messages, repeatedly, until `done` or the time is up.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 5000);
void PumpFor(DWORD ms);
// The first of this thread's windows of class `className`, owned by `owner` (nullptr: by any),
// shown only if `shown`; nullptr if there is none.
HWND FindThreadWindow(const wchar_t* className, HWND owner = nullptr, bool shown = false);

}  // namespace hostkit

/*
 * Drains the calling thread's message queue, once or until a condition or deadline is met, and
 * searches that thread's windows.
 */
#include "hostkit/pump.h"

#include <cwchar>

namespace hostkit {

void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    while (!done()) {
        // `done` is tested first, so even a zero timeout gives it one chance.
        if (GetTickCount64() > end) return false;
        Pump();
        // Sleeps at most 5 ms, less when input arrives, so a condition that no message signals is
        // still tested again.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
    return true;
}

void PumpFor(DWORD ms) {
    const ULONGLONG end = GetTickCount64() + ms;
    // The extra second keeps PumpUntil's own timeout behind `end`, so the condition normally ends
    // the wait.
    PumpUntil([&] { return GetTickCount64() >= end; }, ms + 1000);
}

HWND FindThreadWindow(const wchar_t* className, HWND owner, bool shown) {
    struct Search {
        const wchar_t* className;
        HWND owner;
        bool shown;
        HWND found;
    } s{className, owner, shown, nullptr};
    EnumThreadWindows(GetCurrentThreadId(), [](HWND w, LPARAM p) -> BOOL {
        auto& s = *reinterpret_cast<Search*>(p);
        wchar_t cls[64] = {};
        GetClassNameW(w, cls, 64);
        if (wcscmp(cls, s.className) != 0 || (s.owner && GetWindow(w, GW_OWNER) != s.owner) ||
            (s.shown && !IsWindowVisible(w)))
            return TRUE;
        s.found = w;
        return FALSE;
    }, reinterpret_cast<LPARAM>(&s));
    return s.found;
}

}  // namespace hostkit

/*
 * Hooks the current thread's window procedures while a MessageBoxes object lives; when a standard
 * dialog has initialised, its texts are copied into a list and the OK command is posted to it. The
 * hook handle and the list are globals because a hook procedure is given no user data. The
 * constructor empties the list, so Seen covers one object's lifetime.
 */
#include "hostkit/message_boxes.h"

namespace hostkit {

namespace {
HHOOK g_boxHook = nullptr;
std::vector<MessageBoxSeen> g_boxes;

MessageBoxSeen Read(HWND box) {
    MessageBoxSeen seen;
    wchar_t text[1024] = {};
    GetDlgItemTextW(box, 0xFFFF, text, 1024);
    seen.Text = text;
    GetWindowTextW(box, text, 1024);
    seen.Caption = text;
    seen.Owner = GetWindow(box, GW_OWNER);
    EnumChildWindows(
        box,
        [](HWND child, LPARAM items) {
            wchar_t t[256] = {};
            GetWindowTextW(child, t, 256);
            reinterpret_cast<std::vector<std::wstring>*>(items)->push_back(t);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&seen.Items));
    return seen;
}

// Seen when the box has set up its texts, whether or not it ever becomes active.
LRESULT CALLBACK OnWindowProcDone(int code, WPARAM wp, LPARAM lp) {
    const auto* call = reinterpret_cast<const CWPRETSTRUCT*>(lp);
    if (code == HC_ACTION && call->message == WM_INITDIALOG) {
        wchar_t cls[32] = {};
        GetClassNameW(call->hwnd, cls, 32);
        if (wcscmp(cls, L"#32770") == 0) {
            g_boxes.push_back(Read(call->hwnd));
            // Posted, not sent: the box first finishes its initialisation and then takes the
            // command from its modal loop.
            PostMessageW(call->hwnd, WM_COMMAND, IDOK, 0);
        }
    }
    return CallNextHookEx(g_boxHook, code, wp, lp);
}
}  // namespace

MessageBoxes::MessageBoxes() {
    g_boxes.clear();
    g_boxHook = SetWindowsHookExW(WH_CALLWNDPROCRET, OnWindowProcDone, nullptr, GetCurrentThreadId());
}
MessageBoxes::~MessageBoxes() { UnhookWindowsHookEx(g_boxHook); }
std::vector<MessageBoxSeen> MessageBoxes::Seen() const { return g_boxes; }

}  // namespace hostkit

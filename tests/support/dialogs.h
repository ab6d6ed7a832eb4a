// The system's dialogs that a panel opens on its thread (Save As, a message box), answered from
// another thread as a user would: the test's thread is inside the dialog's loop meanwhile.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <thread>

namespace testhost {

// The first visible dialog of `thread` but `skip`, within `ms`; none after that.
inline HWND AwaitDialog(DWORD thread, DWORD ms = 5000, HWND skip = nullptr) {
    const ULONGLONG end = GetTickCount64() + ms;
    for (;;) {
        HWND found[2] = {skip, nullptr};
        EnumThreadWindows(thread, [](HWND w, LPARAM out) -> BOOL {
            auto* f = reinterpret_cast<HWND*>(out);
            wchar_t cls[16] = {};
            GetClassNameW(w, cls, 16);
            if (w == f[0] || wcscmp(cls, L"#32770") != 0 || !IsWindowVisible(w)) return TRUE;
            f[1] = w;
            return FALSE;
        }, reinterpret_cast<LPARAM>(found));
        if (found[1] || GetTickCount64() > end) return found[1];
        Sleep(20);
    }
}

inline std::wstring TextOf(HWND w) {
    wchar_t text[1024] = {};
    SendMessageW(w, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text));
    return text;
}

// The file name field of a Save As dialog: the edit inside its name box (cmb13), or its plain
// edit (edt1).
inline HWND FileNameField(HWND dialog) {
    struct Search {
        HWND box, found;
    } s{GetDlgItem(dialog, 0x47c), nullptr};
    if (s.box)
        EnumChildWindows(s.box, [](HWND c, LPARAM p) -> BOOL {
            wchar_t cls[16] = {};
            GetClassNameW(c, cls, 16);
            if (wcscmp(cls, L"Edit") != 0) return TRUE;
            reinterpret_cast<Search*>(p)->found = c;
            return FALSE;
        }, reinterpret_cast<LPARAM>(&s));
    return s.found ? s.found : GetDlgItem(dialog, 0x480);
}

// The Save As dialog that `thread` opens gets `path` typed as its file name (empty: it is
// cancelled) and is confirmed; the dialog, or none. What it showed first goes to *shown: its
// title, then a line break, then the name it offered.
inline HWND SaveAs(DWORD thread, const std::wstring& path, std::wstring* shown) {
    HWND dialog = AwaitDialog(thread);
    if (!dialog) return nullptr;
    HWND field = FileNameField(dialog);
    if (shown) *shown = TextOf(dialog) + L"\n" + (field ? TextOf(field) : L"(no field)");
    if (path.empty() || !field) {
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        return dialog;
    }
    SendMessageW(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
    return dialog;
}

// SaveAs on a thread of its own.
inline std::thread AnswerSaveAs(DWORD thread, std::wstring path, std::wstring* shown) {
    return std::thread([=] { SaveAs(thread, path, shown); });
}

// On a thread of its own: the message box that `thread` shows is read into *text and closed.
inline std::thread AnswerMessageBox(DWORD thread, std::wstring* text, DWORD ms = 5000) {
    return std::thread([=] {
        HWND box = AwaitDialog(thread, ms);
        if (!box) return;
        HWND shown = GetDlgItem(box, 0xFFFF);  // the message's static text
        *text = shown ? TextOf(shown) : TextOf(box);
        PostMessageW(box, WM_COMMAND, IDOK, 0);
    });
}

}  // namespace testhost

#include "demo/host/save_as.h"

namespace demohost {

namespace {

// Within `ms`, a visible dialog of the owner's thread that `owner` owns, other than `skip`.
HWND OwnedDialog(HWND owner, HWND skip, DWORD ms, const std::atomic<bool>* stopEarly = nullptr) {
    struct Search {
        HWND owner, skip, found;
    };
    const DWORD thread = GetWindowThreadProcessId(owner, nullptr);
    const ULONGLONG end = GetTickCount64() + ms;
    for (;;) {
        Search s{owner, skip, nullptr};
        EnumThreadWindows(thread, [](HWND w, LPARAM p) -> BOOL {
            auto* s = reinterpret_cast<Search*>(p);
            wchar_t cls[16] = {};
            GetClassNameW(w, cls, 16);
            if (w == s->skip || wcscmp(cls, L"#32770") != 0 || !IsWindowVisible(w) || GetWindow(w, GW_OWNER) != s->owner)
                return TRUE;
            s->found = w;
            return FALSE;
        }, reinterpret_cast<LPARAM>(&s));
        if (s.found || GetTickCount64() > end || (stopEarly && *stopEarly)) return s.found;
        Sleep(20);
    }
}

std::wstring TextOf(HWND w) {
    wchar_t text[1024] = {};
    SendMessageW(w, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text));
    return text;
}

// The file name field: the edit inside the name box (cmb13, an edit in a combo box in an
// extended combo box), or the dialog's plain edit (edt1).
HWND FileNameField(HWND dialog) {
    constexpr int kNameBox = 0x47c, kNameEdit = 0x480;
    if (HWND box = GetDlgItem(dialog, kNameBox)) {
        HWND edit = nullptr;
        EnumChildWindows(box, [](HWND c, LPARAM found) -> BOOL {
            wchar_t cls[16] = {};
            GetClassNameW(c, cls, 16);
            if (wcscmp(cls, L"Edit") != 0) return TRUE;
            *reinterpret_cast<HWND*>(found) = c;
            return FALSE;
        }, reinterpret_cast<LPARAM>(&edit));
        if (edit) return edit;
    }
    HWND edit = GetDlgItem(dialog, kNameEdit);
    wchar_t cls[16] = {};
    if (edit) GetClassNameW(edit, cls, 16);
    return wcscmp(cls, L"Edit") == 0 ? edit : nullptr;
}

}  // namespace

SaveAsUser::SaveAsUser(HWND panel, std::wstring path) : panel_(panel), path_(std::move(path)) {
    thread_ = std::thread([this] { Run(); });
}

SaveAsUser::~SaveAsUser() {
    back_ = true;
    if (thread_.joinable()) thread_.join();
}

SaveAsSeen SaveAsUser::Finish() {
    back_ = true;
    if (thread_.joinable()) thread_.join();
    return seen_;
}

void SaveAsUser::Run() {
    HWND dialog = OwnedDialog(panel_, nullptr, 10000, &back_);
    if (dialog == nullptr) return;
    seen_.found = true;
    seen_.title = TextOf(dialog);
    HWND field = FileNameField(dialog);
    // The dialog fills its field once it has listed the folder: what it offers is read then.
    const ULONGLONG ready = GetTickCount64() + 3000;
    while (field && TextOf(field).empty() && GetTickCount64() < ready) Sleep(20);
    if (field) seen_.offered = TextOf(field);
    HWND save = GetDlgItem(dialog, IDOK);
    if (field == nullptr || save == nullptr) {
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        return;
    }
    SendMessageW(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path_.c_str()));
    seen_.typed = TextOf(field) == path_;
    PostMessageW(save, BM_CLICK, 0, 0);
    // A file already there: the dialog asks whether to replace it, and the user says yes.
    const ULONGLONG end = GetTickCount64() + 10000;
    while (IsWindow(dialog) && GetTickCount64() < end)
        if (HWND ask = OwnedDialog(dialog, nullptr, 20)) {
            seen_.prompt = TextOf(GetDlgItem(ask, 0xFFFF));
            PostMessageW(ask, WM_COMMAND, GetDlgItem(ask, IDYES) ? IDYES : IDOK, 0);
            while (IsWindow(ask) && GetTickCount64() < end) Sleep(20);
        }
    seen_.confirmed = !IsWindow(dialog);
    if (!seen_.confirmed) {
        // Left as a user leaves it: whatever it asks answered no, then cancelled.
        while (IsWindow(dialog)) {
            if (HWND ask = OwnedDialog(dialog, nullptr, 20)) PostMessageW(ask, WM_COMMAND, IDCANCEL, 0);
            PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
            Sleep(200);
        }
        return;
    }
    // Until the panel's thread is back: a box telling why the file could not be made.
    if (HWND box = OwnedDialog(panel_, dialog, 60000, &back_)) {
        seen_.messageBox = TextOf(GetDlgItem(box, 0xFFFF));
        PostMessageW(box, WM_COMMAND, IDOK, 0);
    }
}

}  // namespace demohost

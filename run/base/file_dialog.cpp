#include "run/base/file_dialog.h"

#include <commctrl.h>
#include <commdlg.h>
#include <dlgs.h>
#include <shlobj.h>

#include <algorithm>
#include <cwchar>
#include <string_view>

#include "boundary/text_numbers.h"
#include "boundary/texts.h"

namespace varnodelt {

namespace {

// The dialog's name field: its name box, whose text is its edit's, or its plain edit.
HWND NameField(HWND dialog) {
    if (HWND box = GetDlgItem(dialog, cmb13)) return box;
    return GetDlgItem(dialog, edt1);
}

// The length of the whole path the typed name stands for, its folder and an extension of
// `extension` characters and its dot included (relative parts counted as typed, which only errs
// long).
size_t WholePathLength(HWND dialog, size_t extension) {
    HWND field = NameField(dialog);
    if (field == nullptr) return 0;
    std::wstring name(static_cast<size_t>(GetWindowTextLengthW(field)) + 1, L'\0');
    name.resize(static_cast<size_t>(GetWindowTextW(field, name.data(), static_cast<int>(name.size()))));
    size_t length = name.size();
    const bool absolute = name.size() >= 2 && (name[1] == L':' || (name[0] == L'\\' && name[1] == L'\\'));
    if (!absolute) {
        // The folder shown, asked for its length alone (the answer counts its NUL).
        const LRESULT folder = SendMessageW(dialog, CDM_GETFOLDERPATH, 0, 0);
        length += name.empty() || name[0] != L'\\' ? (folder > 0 ? static_cast<size_t>(folder) : 0) : 2;
    }
    if (name.find_last_of(L'.') == std::wstring::npos || name.find_last_of(L'.') < name.find_last_of(L"\\/"))
        length += extension + 1;
    return length;
}

constexpr UINT_PTR kNameCheck = 1;

// Some systems' dialogs keep the whole path in buffers of MAX_PATH (this Wine's overruns its
// stack past them): a name whose path would not fit is refused here, the dialog staying open.
// `data`: the extension's length.
LRESULT CALLBACK CheckedName(HWND dialog, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR data) {
    if (msg == WM_COMMAND && LOWORD(wp) == IDOK && WholePathLength(dialog, static_cast<size_t>(data)) >= MAX_PATH) {
        std::wstring title(static_cast<size_t>(GetWindowTextLengthW(dialog)) + 1, L'\0');
        title.resize(static_cast<size_t>(GetWindowTextW(dialog, title.data(), static_cast<int>(title.size()))));
        MessageBoxW(dialog, FillIn(LangStr(kTextPathTooLong), {std::to_wstring(MAX_PATH - 1)}).c_str(), title.c_str(),
                    MB_OK | MB_ICONWARNING);
        return 0;
    }
    if (msg == WM_NCDESTROY) RemoveWindowSubclass(dialog, &CheckedName, kNameCheck);
    return DefSubclassProc(dialog, msg, wp, lp);
}

// The dialog's hook: its own dialog is a child of the system's, whose OK it watches.
UINT_PTR CALLBACK NameHook(HWND child, UINT msg, WPARAM, LPARAM lp) {
    if (msg == WM_INITDIALOG) {
        const auto* ofn = reinterpret_cast<const OPENFILENAMEW*>(lp);
        SetWindowSubclass(GetParent(child), &CheckedName, kNameCheck, ofn ? ofn->lCustData : 0);
    }
    return 0;
}

}  // namespace

std::wstring DocumentsFolder() {
    PWSTR path = nullptr;
    std::wstring folder;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Documents, 0, nullptr, &path))) folder = path;
    CoTaskMemFree(path);
    return folder;
}

std::wstring DatedFileName(const std::wstring& caption, const SYSTEMTIME& at, const wchar_t* extension) {
    std::wstring name;
    for (wchar_t c : caption) name += (c < 32 || std::wstring_view(L"<>:\"/\\|?*").find(c) != std::wstring_view::npos) ? L'_' : c;
    wchar_t stamp[32];
    swprintf(stamp, 32, L" %04u-%02u-%02u %02u-%02u-%02u", at.wYear, at.wMonth, at.wDay, at.wHour, at.wMinute, at.wSecond);
    return name + stamp + extension;
}

std::wstring AskFilePath(const TFileQuestion& q) {
    std::wstring file = q.Suggested;
    // Room for the longest path the system has, so that none comes back cut.
    file.resize(std::max<size_t>(file.size() + 1, 32768));
    const std::wstring folder = DocumentsFolder();
    // The filter: its name, the pattern, each ended by a NUL, the list by a second one.
    const std::wstring pattern = std::wstring(L"*.") + q.Extension;
    std::wstring filter = q.FilterName + L" (" + pattern + L")";
    filter.push_back(L'\0');
    filter += pattern;
    filter.push_back(L'\0');
    filter.push_back(L'\0');
    OPENFILENAMEW ofn = {};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = q.Owner;
    ofn.lpstrFilter = filter.c_str();
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = static_cast<DWORD>(file.size());
    ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    ofn.lpstrTitle = q.Title.c_str();
    ofn.lpstrDefExt = q.Extension;
    ofn.Flags = OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY | OFN_EXPLORER | OFN_ENABLEHOOK |
                OFN_ENABLESIZING | (q.Save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
    ofn.lpfnHook = &NameHook;
    ofn.lCustData = static_cast<LPARAM>(std::wcslen(q.Extension));
    if (!(q.Save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn))) return L"";
    return file.c_str();
}

}  // namespace varnodelt

// The system's Save As and Open dialogs as the panel asks for a file: a name offered in the
// user's Documents, one filter, and a name whose whole path would not fit MAX_PATH refused in the
// dialog. On the panel's thread; the strings it returns are the caller's.
#pragma once

#include <windows.h>

#include <string>

namespace varnodelt {

// The user's Documents folder (empty where the system has none).
std::wstring DocumentsFolder();

// `caption` made a file name (what no file name may hold becomes '_'), then the date and time
// ` YYYY-MM-DD hh-mm-ss` and `extension` (with its dot).
std::wstring DatedFileName(const std::wstring& caption, const SYSTEMTIME& at, const wchar_t* extension);

struct TFileQuestion {
    HWND Owner = nullptr;
    bool Save = true;           // Save As (asks before replacing), else Open (the file must exist)
    std::wstring Suggested;     // the name offered first (Open: may be empty)
    std::wstring FilterName;    // shown as "FilterName (*.ext)"
    const wchar_t* Extension;   // without its dot, e.g. L"csv"; added where the user types none
    std::wstring Title;
};

// The path chosen, or empty when the user cancelled.
std::wstring AskFilePath(const TFileQuestion& q);

}  // namespace varnodelt

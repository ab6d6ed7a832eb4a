#include "platform/module/application.h"

#include "platform/text/sysutils.h"

namespace platform {

TApplication Application;

namespace {

std::wstring ModuleBaseName() {
    HMODULE module = nullptr;
    // The module that holds this code: the plug-in, not the host that loaded it.
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&ModuleBaseName), &module))
        return {};
    wchar_t path[MAX_PATH] = {};
    DWORD n = GetModuleFileNameW(module, path, MAX_PATH);
    std::wstring name(path, n);
    size_t slash = name.find_last_of(L"\\/");
    if (slash != std::wstring::npos) name.erase(0, slash + 1);
    size_t dot = name.find_last_of(L'.');
    if (dot != std::wstring::npos && dot > 0) name.erase(dot);
    return name;
}

}  // namespace

TApplication::TApplication() : Title(ModuleBaseName()) {}

void TApplication::ProcessMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // Not ours to swallow: leave it for the loop that owns the thread.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void TApplication::HelpContext(int context) {
    if (OnHelp) OnHelp(context);
}

void TApplication::ShowException(const Exception& e, HWND owner) {
    std::wstring caption = Title.empty() ? ModuleBaseName() : Title;
    MessageBoxW(owner, e.Message().c_str(), caption.c_str(), MB_OK | MB_ICONERROR);
}

}  // namespace platform

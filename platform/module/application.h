// The application object: owner window of every form, message pump, help and error box.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace platform {

class Exception;

class TApplication {
public:
    // Owner of every form (a form's window is owned by this window).
    HWND Handle = nullptr;
    // Window whose monitor a form is centred on when it is shown; none: the primary monitor.
    HWND MainFormHandle = nullptr;
    // Caption of the standard error box; defaults to the base name of the module holding this code.
    std::wstring Title;

    // Dispatches every message waiting in the calling thread's queue, then returns.
    void ProcessMessages();

    // The platform's own help for a help context. Without a help file nothing is shown; a test or
    // a program may observe it through OnHelp.
    void HelpContext(int context);
    std::function<void(int context)> OnHelp;

    // The standard error box: the exception's message, an error icon, OK, owned by `owner`.
    void ShowException(const Exception& e, HWND owner);

    TApplication();
};

extern TApplication Application;

}  // namespace platform

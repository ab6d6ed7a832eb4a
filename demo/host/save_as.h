// A user at the system's Save As dialog: on a thread of its own while the panel's thread is in
// the dialog's modal loop, it finds the dialog the panel opened, types a full path into its file
// name field and presses Save, answers yes if asked to replace a file; then it reads and closes
// a message box the panel may show after.
#pragma once

#include <windows.h>

#include <atomic>
#include <string>
#include <thread>

namespace demohost {

struct SaveAsSeen {
    bool found = false;        // a visible "#32770" window owned by the panel
    std::wstring title;        // the dialog's caption
    std::wstring offered;      // the name its file name field held first
    bool typed = false;        // the field took the path
    std::wstring prompt;       // what the dialog asked after Save, if anything (a file there)
    bool confirmed = false;    // the dialog closed after Save
    std::wstring messageBox;   // the text of a box the panel showed after it, if any
};

class SaveAsUser {
public:
    // Starts answering the dialog that `panel` opens with `path`.
    SaveAsUser(HWND panel, std::wstring path);
    // Call once the panel's thread is back from the keystroke that opened the dialog.
    SaveAsSeen Finish();
    ~SaveAsUser();
    SaveAsUser(const SaveAsUser&) = delete;
    SaveAsUser& operator=(const SaveAsUser&) = delete;

private:
    void Run();

    HWND panel_;
    std::wstring path_;
    SaveAsSeen seen_;
    std::atomic<bool> back_{false};
    std::thread thread_;
};

}  // namespace demohost

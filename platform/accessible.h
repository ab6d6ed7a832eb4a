// A form's controls as Active Accessibility sees them: the form's client object, whose children
// are its controls in visual order (top to bottom, then left to right), child ids from 1. Runs on
// the form's thread only; clients on other threads and in other processes are reached through
// COM, which calls back on this thread.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "platform/controls/control.h"

namespace platform {

class TForm;
class TAccessibleForm;

class TFormAccessibility {
public:
    explicit TFormAccessibility(TForm& form);
    // Disconnects the clients still holding the form's object.
    ~TFormAccessibility();
    TFormAccessibility(const TFormAccessibility&) = delete;
    TFormAccessibility& operator=(const TFormAccessibility&) = delete;

    // WM_GETOBJECT: the form's object for OBJID_CLIENT, the system's answer for the others.
    LRESULT GetObject(WPARAM wp, LPARAM lp);

    // A control's change, told to event listeners once the current message is handled: each
    // kind of change of a control at most once however often it happened meanwhile.
    void Changed(TControl& control, TAccessChange what);
    void FocusChanged(TControl& control);
    // The control leaves the form.
    void Forget(TControl& control);
    // Tells the changes noted so far.
    void Flush();

    TForm& Form() const { return form_; }
    int ChildCount();
    // Child id 1..ChildCount, else nullptr.
    TControl* Child(long id);
    long ChildId(TControl& control);
    // Brought up to date first, with the states the form adds.
    TAccessInfo InfoOf(TControl& control);
    // The control's rectangle on the screen.
    RECT ScreenRect(const TControl& control) const;
    // The control at a point of the client area, or nullptr.
    TControl* ControlAt(POINT client) const;

private:
    void Order();
    TForm& form_;
    std::vector<TControl*> order_;
    uint64_t orderVersion_ = ~uint64_t{0};
    std::vector<TControl*> pending_;
    TControl* focusPending_ = nullptr;
    bool flushPosted_ = false;
    TAccessibleForm* object_ = nullptr;
    bool comStarted_ = false;
    DWORD thread_ = GetCurrentThreadId();
};

}  // namespace platform

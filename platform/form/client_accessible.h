// The Active Accessibility object of a form's client area, handed to clients: its children are
// the form's controls, child ids from 1. It asks everything of the tree below, which the form's
// accessibility implements; every method runs on the form's thread (COM brings the calls of
// other threads and processes there).
#pragma once

#include <windows.h>

#include <oleacc.h>

#include "platform/controls/control.h"

namespace platform {

class TAccessibleHost;

// What the client object asks of the form's accessibility.
class TAccessTree {
public:
    virtual TAccessibleHost& Host() const = 0;
    virtual int ChildCount() = 0;
    // Child id 1..ChildCount, else nullptr.
    virtual TControl* Child(long id) = 0;
    virtual long ChildId(TControl& control) = 0;
    // Brought up to date first, with the states the form adds.
    virtual TAccessInfo InfoOf(TControl& control) = 0;
    // The control's rectangle on the screen.
    virtual RECT ScreenRect(const TControl& control) const = 0;
    // The control at a point of the client area, or nullptr.
    virtual TControl* ControlAt(POINT client) const = 0;

protected:
    ~TAccessTree() = default;
};

class TClientAccessible : public IAccessible {
public:
    // A new object with one reference, the caller's. A client may keep it after the host has
    // freed the library: it holds a reference to the module until its last Release.
    static TClientAccessible* Create(TAccessTree& tree);
    // The form is gone: every later call answers RPC_E_DISCONNECTED.
    virtual void Disconnect() = 0;

protected:
    ~TClientAccessible() = default;  // Release deletes it
};

}  // namespace platform

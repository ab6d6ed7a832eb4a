// The Active Accessibility object of a text tip: a tooltip whose name is the text on show. Every
// method runs on the tip's thread (COM brings the calls of other threads and processes there).
#pragma once

#include <windows.h>

#include <oleacc.h>

#include <string>

namespace platform {

// What the object reads of its tip.
class TTipSource {
public:
    virtual HWND Handle() const = 0;  // nullptr once the window is gone
    virtual const std::wstring& Text() const = 0;
    virtual bool Showing() const = 0;

protected:
    ~TTipSource() = default;
};

class TTextTipAccessible : public IAccessible {
public:
    // A new object with one reference, the caller's. A client may keep it after the host has
    // freed the library: it holds a reference to the module until its last Release.
    static TTextTipAccessible* Create(const TTipSource& tip);
    // The tip is gone: every later call answers RPC_E_DISCONNECTED.
    virtual void Disconnect() = 0;

protected:
    ~TTextTipAccessible() = default;  // Release deletes it
};

}  // namespace platform

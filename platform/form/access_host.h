// What a form's accessibility needs of the form, so that it knows the form through this alone;
// the form implements it. All on the form's thread; the controls returned are the form's.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

namespace platform {

class TControl;

class TAccessibleHost {
public:
    virtual HWND AccessWindow() const = 0;
    virtual std::wstring AccessCaption() const = 0;
    virtual bool AccessVisible() const = 0;
    // Counts changes of the children or their places, for the visual order.
    virtual uint64_t LayoutVersion() const = 0;
    // The children in child order, 0..ChildCount-1.
    virtual uint32_t ChildCount() const = 0;
    // Whether the child is an object of its own for clients: one that takes the focus. One that
    // does not (a label) is read as part of the control it names; neither builds it.
    virtual bool ChildIsObject(uint32_t order) const = 0;
    virtual TControl* ChildAt(uint32_t order) const = 0;
    // Where a child's top-left corner is (content coordinates), and the child if it is built;
    // neither builds it.
    virtual POINT ChildPlace(uint32_t order) const = 0;
    virtual TControl* BuiltChildAt(uint32_t order) const = 0;
    // The child at a point of the content, or nullptr.
    virtual TControl* ChildAtPoint(int contentX, int contentY) const = 0;
    // The client area in content coordinates (the scroll position applied).
    virtual RECT ContentInView() const = 0;
    virtual TControl* FocusedChild() const = 0;
    // The name of the key that works the child's default action; empty: none.
    virtual std::wstring AccessShortcut(const TControl& child) const = 0;
    virtual void FocusChild(TControl& child) = 0;
    // What a stale child shows, brought up to date before a client reads it.
    virtual void BringChildUpToDate(TControl& child) = 0;
    // What the form's owner adds to a child's own description (empty: nothing).
    virtual std::wstring AccessDescriptionOf(TControl& child) = 0;
    // The child's value as the form's owner words it (empty: the child's own).
    virtual std::wstring AccessValueOf(TControl& child) = 0;
    // A handler of one message number of the form's window; an empty one removes it.
    virtual void SetAccessHandler(UINT msg, std::function<void()> handler) = 0;

protected:
    ~TAccessibleHost() = default;
};

}  // namespace platform

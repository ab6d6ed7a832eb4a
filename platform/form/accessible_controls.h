// A form's controls as Active Accessibility sees them: the form's client object, whose children
// are its controls in visual order (top to bottom, then left to right), and the events told of
// their changes. Knows the form only through TAccessibleHost. Runs on the form's thread only;
// clients on other threads and in other processes are reached through COM, which calls back on
// this thread.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory_resource>
#include <vector>

#include "platform/controls/control.h"
#include "platform/form/client_accessible.h"

namespace platform {

class TAccessibleHost;

class TAccessibleControls final : public TAccessTree {
public:
    // Its lists from `memory`, which outlives it.
    explicit TAccessibleControls(TAccessibleHost& form,
                                 std::pmr::memory_resource* memory = std::pmr::get_default_resource());
    // Disconnects the clients still holding the form's object.
    ~TAccessibleControls();
    TAccessibleControls(const TAccessibleControls&) = delete;
    TAccessibleControls& operator=(const TAccessibleControls&) = delete;

    // WM_GETOBJECT: the form's object for OBJID_CLIENT, the system's answer for the others.
    LRESULT GetObject(WPARAM wp, LPARAM lp);

    // A control's change, told to event listeners once the current message is handled: each
    // kind of change of a control at most once however often it happened meanwhile.
    void Changed(TControl& control, TAccessChange what);
    void FocusChanged(TControl& control);
    // The control leaves the form.
    void Forget(TControl& control);
    // A child reserved at `order` was built: it takes its place's child id.
    void Built(TControl& control, uint32_t order);
    // Tells the changes noted so far.
    void Flush();

    TAccessibleHost& Host() const override { return form_; }
    int ChildCount() override;
    TControl* Child(long id) override;
    long ChildId(TControl& control) override;
    TAccessInfo InfoOf(TControl& control) override;
    RECT ScreenRect(const TControl& control) const override;
    TControl* ControlAt(POINT client) const override;

private:
    void Order();
    // The place of child `order` in order_, found by its place on the form (-1: none).
    int VisualIndex(uint32_t order) const;
    TAccessibleHost& form_;
    std::pmr::memory_resource* memory_;
    // Child orders by visual order (a control keeps its own place in it, its access index).
    std::pmr::vector<uint32_t> order_;
    uint64_t orderVersion_ = ~uint64_t{0};
    std::vector<TControl*> pending_;
    TControl* focusPending_ = nullptr;
    bool flushPosted_ = false;
    TClientAccessible* object_ = nullptr;
    bool comStarted_ = false;
    DWORD thread_ = GetCurrentThreadId();
};

}  // namespace platform

// What a check box and a push button share: worked by a press of the mouse released over it, by a
// key of its own, or by its accessible default action.
#pragma once

#include <windows.h>

#include "platform/controls/control.h"

namespace platform {

class TPressable : public TControl {
public:
    bool CanFocus() const override { return true; }
    // A disabled control refuses the action (false) and does nothing.
    bool DoAccessAction() override;
    void MouseDown(int x, int y) override;
    // Presses only where the pointer is released over the control it went down on.
    void MouseUp(int x, int y) override;
    bool KeyDown(UINT vk) override;

protected:
    using TControl::TControl;
    // Sunk while the mouse button is down on the control.
    bool Pressed() const { return pressed_; }
    // What a press does; each kind checks Enabled as it always has.
    virtual void Press() = 0;
    // Whether this key, now, is a press (it is then used).
    virtual bool PressKey(UINT vk) const = 0;

private:
    // In the room the control's own fields leave.
    bool pressed_ = false;
};

}  // namespace platform

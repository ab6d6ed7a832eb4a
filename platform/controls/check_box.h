// The check box's room: its paint, its clicks and Space, and its accessible check.
#pragma once

#include <windows.h>

#include "platform/controls/pressable.h"

namespace platform {

// A check box with its caption at its right; 97 x 17. Setting Checked to a new state calls
// OnClick, as a user's toggle (mouse, Space) does.
class TCheckBox : public TPressable {
    // First, in the room the control's own fields leave.
    bool checked_ = false;

public:
    TCheckBox();
    bool Checked() const { return checked_; }
    void SetChecked(bool v);
    // What a user's click or Space does: the other state, when enabled.
    void Toggle();
    TNotifyEvent OnClick;

    bool OrderedAfterWindowless() const override { return true; }
    void Paint(HDC dc) override;
    TAccessInfo AccessInfo() const override;

private:
    void Press() override { Toggle(); }
    bool PressKey(UINT vk) const override { return vk == VK_SPACE && Enabled(); }
};

}  // namespace platform

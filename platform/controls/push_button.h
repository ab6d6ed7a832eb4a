// The push button's room: the latching button, its paint, its clicks and its accessible press.
#pragma once

#include <windows.h>

#include "platform/controls/pressable.h"

namespace platform {

enum TFrameStyle : uint8_t { fsRegular, fsNone };

// A push button that latches when GroupIndex is not 0 and AllowAllUp is set: a click flips Down,
// then calls OnClick. Setting Down in code calls nothing. Disabled: greyed and deaf to clicks.
// Without AllowAllUp a click only puts it down, releasing the buttons of its group on the form.
// It takes the focus; Space or Enter on it is a click, as is its accessible default action.
class TPushButton : public TPressable {
public:
    TPushButton();
    bool Down() const { return down_; }
    void SetDown(bool v);
    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int v) { groupIndex_ = v; }
    bool AllowAllUp() const { return allowAllUp_; }
    void SetAllowAllUp(bool v) { allowAllUp_ = v; }
    int BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int v);
    TFrameStyle FrameStyle() const { return frameStyle_; }
    void SetFrameStyle(TFrameStyle v);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool v);
    TNotifyEvent OnClick;

    // What a user's click does (also when the form routes a mouse click here).
    void Click();

    bool OrderedAfterWindowless() const override { return false; }
    void Paint(HDC dc) override;
    bool Opaque() const override { return true; }
    TAccessInfo AccessInfo() const override;

private:
    void Press() override { Click(); }
    bool PressKey(UINT vk) const override { return vk == VK_SPACE || vk == VK_RETURN; }

    bool down_ = false;
    int groupIndex_ = 0;
    bool allowAllUp_ = false;
    int borderWidth_ = 1;
    TFrameStyle frameStyle_ = fsRegular;
    bool transparent_ = true;
};

}  // namespace platform

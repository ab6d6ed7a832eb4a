/*
 * Draws a latching button and carries out its clicks. Mouse, key and accessible action arrive
 * through TPressable at Press, which calls Click; Click settles the group's down states first and
 * calls OnClick last, so that a handler finds them final. Paint and AccessInfo both treat a button
 * as sunk while it is latched down or held by the mouse.
 */
#include "platform/controls/push_button.h"

#include <oleacc.h>

#include "platform/controls/paint.h"
#include "platform/text/ui_texts.h"

namespace platform {

TPushButton::TPushButton() : TPressable(75, 25) {}

void TPushButton::SetDown(bool v) {
    if (ChangeShown(down_, v)) AccessChanged(acState);
}

void TPushButton::SetBorderWidth(int v) {
    if (v < 0) v = 0;
    if (v == borderWidth_) return;
    borderWidth_ = v;
    Invalidate();
}

void TPushButton::SetFrameStyle(TFrameStyle v) { ChangeShown(frameStyle_, v); }

void TPushButton::SetTransparent(bool v) { ChangeShown(transparent_, v); }

void TPushButton::Click() {
    if (!Enabled()) return;
    if (groupIndex_ != 0) {
        // Without AllowAllUp a click on a button already down leaves it down, yet still runs the
        // group loop and OnClick.
        bool newDown = allowAllUp_ ? !down_ : true;
        // Only a click releases the group's other buttons; setting Down in code stays cheap on
        // forms with many thousands of buttons. A button not built yet is up.
        if (TControlParent* form = Holder(); newDown && form) {
            for (int i = 0; i < form->ControlCount(); ++i) {
                auto* other = dynamic_cast<TPushButton*>(form->BuiltControl(i));
                if (other && other != this && other->groupIndex_ == groupIndex_) other->SetDown(false);
            }
        }
        SetDown(newDown);
    }
    if (OnClick) OnClick(this);
}

void TPushButton::Paint(HDC dc) {
    RECT r{0, 0, Width(), Height()};
    bool sunk = down_ || Pressed();
    COLORREF face = PartColor(TPart::Face, ColorToRGB(Color()));
    if (sunk && !HighContrast()) face = Blend(face, RGB(0, 0, 0), 18);
    FillRectColor(dc, r, face);
    if (frameStyle_ == fsRegular && borderWidth_ > 0) {
        UseDCPenBrush(dc, PartColor(TPart::Text, RGB(64, 64, 64)), face);
        // The face is already filled, so the outline is drawn with no brush; this replaces the one
        // selected just above.
        SelectObject(dc, GetStockObject(NULL_BRUSH));
        Rectangle(dc, 0, 0, Width(), Height());
        RECT inner = r;
        InflateRect(&inner, -1, -1);
        Frame3D(dc, inner, ScaleValue(borderWidth_), !sunk);
    }
    RECT text = r;
    if (sunk) OffsetRect(&text, 1, 1);
    DrawCaption(dc, CaptionView(), text, DT_CENTER | DT_VCENTER, ColorToRGB(FontColor()), Enabled());
    if (Focused()) {
        RECT focus = r;
        // The inset clears the outline and the 3-D frame and leaves a gap: a border of 1 gives 3
        // before scaling.
        InflateRect(&focus, -ScaleValue(borderWidth_ + 2), -ScaleValue(borderWidth_ + 2));
        SetTextColor(dc, RGB(0, 0, 0));
        SetBkColor(dc, RGB(255, 255, 255));
        DrawFocusRect(dc, &focus);
    }
}

TAccessInfo TPushButton::AccessInfo() const {
    const long state = down_ || Pressed() ? STATE_SYSTEM_PRESSED : 0;
    return {ROLE_SYSTEM_PUSHBUTTON, state, AccessibleName(), {}, {}, UiTexts().Press};
}

}  // namespace platform

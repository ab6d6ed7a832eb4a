#include "platform/controls/led.h"

#include <oleacc.h>

#include "platform/controls/paint.h"
#include "platform/ui_texts.h"

namespace platform {

TJvLED::TJvLED() : TControl(17, 17) {}

void TJvLED::SetStatus(bool v) {
    if (v == status_) return;
    status_ = v;
    Invalidate();
    AccessChanged(acValue);
}

void TJvLED::SetColorOn(TColor v) {
    if (v == colorOn_) return;
    colorOn_ = v;
    if (status_) Invalidate();
}

void TJvLED::SetColorOff(TColor v) {
    if (v == colorOff_) return;
    colorOff_ = v;
    if (!status_) Invalidate();
}

void TJvLED::Paint(HDC dc) {
    RECT all{0, 0, Width(), Height()};
    FillRectColor(dc, all, ColorToRGB(Color()));
    int w = Width(), h = Height();
    COLORREF fill = ColorToRGB(status_ ? colorOn_ : colorOff_);
    // Unlit: a dark rim round the dull colour; lit: a softer rim and a glint at the upper left.
    COLORREF rim = status_ ? Blend(fill, RGB(0, 0, 0), 35) : Blend(fill, RGB(0, 0, 0), 60);
    UseDCPenBrush(dc, rim, fill);
    Ellipse(dc, 1, 1, w - 1, h - 1);
    if (status_) {
        COLORREF glint = Blend(fill, RGB(255, 255, 255), 70);
        UseDCPenBrush(dc, glint, glint);
        Ellipse(dc, w * 4 / 17, h * 3 / 17, w * 7 / 17, h * 6 / 17);
    } else {
        Line(dc, w * 5 / 17, h * 13 / 17, w * 12 / 17, h * 13 / 17, Blend(fill, RGB(0, 0, 0), 25));
    }
}

TAccessInfo TJvLED::AccessInfo() const {
    return {ROLE_SYSTEM_INDICATOR, STATE_SYSTEM_READONLY, AccessibleName(), status_ ? UiTexts().Lit : UiTexts().Dark, {}, {}};
}

}  // namespace platform

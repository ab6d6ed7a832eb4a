/*
 * Draws a round indicator lamp with GDI and describes it to accessibility clients as a read-only
 * indicator. Paint reads the status and colours afresh, so a setter stores its value and asks for
 * a repaint where the picture would differ.
 */
#include "platform/controls/led.h"

#include <oleacc.h>

#include <algorithm>

#include "platform/controls/paint.h"
#include "platform/text/ui_texts.h"

namespace platform {

TLed::TLed() : TControl(17, 17) {}

void TLed::SetStatus(bool v) {
    if (ChangeShown(status_, v)) AccessChanged(acValue);
}

void TLed::SetColorOn(TColor v) {
    if (v == colorOn_) return;
    colorOn_ = v;
    // The hollow ring is drawn without this colour, so an unlit lamp has nothing to repaint.
    if (status_) Invalidate();
}

void TLed::SetColorOff(TColor v) {
    if (v == colorOff_) return;
    colorOff_ = v;
    if (!status_) Invalidate();
}

void TLed::Paint(HDC dc) {
    PaintLamp(dc);
    if (Focused()) DrawFocusFrame(dc, RECT{0, 0, Width(), Height()});
}

void TLed::PaintLamp(HDC dc) {
    RECT all{0, 0, Width(), Height()};
    const COLORREF back = PartColor(TPart::Back, ColorToRGB(Color()));
    FillRectColor(dc, all, back);
    const int w = Width(), h = Height();
    if (status_) {
        // A filled lamp: a softer rim and a glint at the upper left.
        const COLORREF fill = PartColor(TPart::Lit, ColorToRGB(colorOn_));
        UseDCPenBrush(dc, PartColor(TPart::Text, Blend(fill, RGB(0, 0, 0), 35)), fill);
        Ellipse(dc, 1, 1, w - 1, h - 1);
        const COLORREF glint = Blend(fill, RGB(255, 255, 255), 70);
        UseDCPenBrush(dc, glint, glint);
        Ellipse(dc, w * 4 / 17, h * 3 / 17, w * 7 / 17, h * 6 / 17);
        return;
    }
    // A hollow ring, dark enough to be seen when the unlit colour is the panel's own.
    const COLORREF ring = PartColor(TPart::Text, Blend(ColorToRGB(colorOff_), RGB(0, 0, 0), 60));
    const int width = std::max(ScaleValue(2), 1);
    UseDCPenBrush(dc, ring, back);
    // Nested outlines build up the ring: at 17 x 17 and a width of 2 their boxes run from 1 to 16
    // and from 2 to 15. Each is also filled with the back colour, so a larger one drawn later
    // would cover the smaller.
    for (int k = 0; k < width; ++k) Ellipse(dc, 1 + k, 1 + k, w - 1 - k, h - 1 - k);
}

TAccessInfo TLed::AccessInfo() const {
    return {ROLE_SYSTEM_INDICATOR, STATE_SYSTEM_READONLY, AccessibleName(), status_ ? UiTexts().Lit : UiTexts().Dark, {}, {}};
}

}  // namespace platform

#include "platform/controls/check_box.h"

#include <oleacc.h>

#include <algorithm>

#include "platform/controls/paint.h"
#include "platform/text/ui_texts.h"

namespace platform {

TCheckBox::TCheckBox() : TPressable(97, 17) {}

void TCheckBox::SetChecked(bool v) {
    if (v == checked_) return;
    checked_ = v;
    Invalidate();
    AccessChanged(acState);
    // Called last, so the handler already reads the new state; a handler that sets the same value
    // again ends at the test above instead of recursing.
    if (OnClick) OnClick(this);
}

void TCheckBox::Toggle() {
    if (Enabled()) SetChecked(!checked_);
}

void TCheckBox::Paint(HDC dc) {
    RECT all{0, 0, Width(), Height()};
    FillRectColor(dc, all, PartColor(TPart::Back, ColorToRGB(Color())));
    const int size = ScaleValue(13);
    RECT box{0, (Height() - size) / 2, size, (Height() - size) / 2 + size};
    FillRectColor(dc, box, Enabled() && !Pressed() ? GetSysColor(COLOR_WINDOW) : GetSysColor(COLOR_BTNFACE));
    DrawEdge(dc, &box, EDGE_SUNKEN, BF_RECT);
    if (checked_) {
        COLORREF mark = Enabled() ? GetSysColor(COLOR_WINDOWTEXT) : GetSysColor(COLOR_GRAYTEXT);
        // A tick, three design pixels thick: down from (3,5) to (5,7), then up to (10,2).
        auto s = [this](int v) { return ScaleValue(v); };
        for (int i = 0; i < s(3); ++i) {
            Line(dc, box.left + s(3), box.top + s(5) + i, box.left + s(5), box.top + s(7) + i, mark);
            LineTo(dc, box.left + s(10), box.top + s(2) + i);
        }
    }
    RECT text{size + ScaleValue(4), 0, Width(), Height()};
    DrawCaption(dc, CaptionView(), text, DT_LEFT | DT_VCENTER, ColorToRGB(FontColor()), Enabled());
    if (const std::wstring_view caption = CaptionView(); Focused() && !caption.empty()) {
        RECT calc = text;
        DrawTextW(dc, caption.data(), static_cast<int>(caption.size()), &calc,
                  DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
        int h = calc.bottom - calc.top;
        RECT focus{text.left - 1, (Height() - h) / 2 - 1, std::min<LONG>(calc.right + 1, Width()),
                   (Height() - h) / 2 + h + 1};
        SetTextColor(dc, RGB(0, 0, 0));
        SetBkColor(dc, RGB(255, 255, 255));
        DrawFocusRect(dc, &focus);
    }
}

TAccessInfo TCheckBox::AccessInfo() const {
    return {ROLE_SYSTEM_CHECKBUTTON, checked_ ? STATE_SYSTEM_CHECKED : 0, AccessibleName(), {}, {},
            checked_ ? UiTexts().Uncheck : UiTexts().Check};
}

}  // namespace platform

/*
 * Draws a text and keeps the control's bounds equal to the text's extent, measured again when the
 * caption is set or the form's font changes.
 */
#include "platform/controls/label.h"

#include <oleacc.h>

#include "platform/controls/paint.h"

namespace platform {

TLabel::TLabel() : TControl(65, 17) {}

void TLabel::SetCaption(const std::wstring& v) {
    TControl::SetCaption(v);
    AutoSize();
}

void TLabel::ParentChanged() { AutoSize(); }

void TLabel::AutoSize() {
    // Without a form there is no font to measure with, and ParentChanged measures once the label
    // joins one; an empty caption keeps the last size.
    if (!Holder() || CaptionView().empty()) return;
    SIZE s = Holder()->TextExtent(CaptionView());
    SetBounds(Left(), Top(), s.cx, s.cy);
}

void TLabel::Paint(HDC dc) {
    RECT all{0, 0, Width(), Height()};
    FillRectColor(dc, all, PartColor(TPart::Back, ColorToRGB(Color())));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, PartColor(TPart::Text, ColorToRGB(FontColor())));
    if (!Enabled()) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    const std::wstring_view caption = CaptionView();
    TextOutW(dc, 0, 0, caption.data(), static_cast<int>(caption.size()));
}

TAccessInfo TLabel::AccessInfo() const {
    return {ROLE_SYSTEM_STATICTEXT, STATE_SYSTEM_READONLY, AccessibleName(), {}, {}, {}};
}

}  // namespace platform

#include "platform/controls/label.h"

#include <oleacc.h>

#include "platform/controls/paint.h"

namespace platform {

TLabel::TLabel() : TControl(65, 17) {}

void TLabel::SetCaption(const std::wstring& v) {
    if (CaptionView() == v) return;
    TControl::SetCaption(v);
    AutoSize();
    if (for_ && Holder()) Holder()->ChildAccessChanged(*for_, forValue_ ? acValue : acName);
}

void TLabel::SetValueText(std::wstring_view v) {
    if (value_.View() == v) return;
    value_.Assign(v);
    // A live value changes at every pass: only its own text is measured again.
    if (Holder() && captionHeight_ > 0) {
        const int width = v.empty() ? captionWidth_ : valueLeft_ + Holder()->TextExtent(v).cx;
        if (width != Width())
            SetBounds(Left(), Top(), width, captionHeight_);  // redraws the old and the new extent
        else
            Invalidate();
    } else {
        AutoSize();
        Invalidate();
    }
    if (for_ && Holder()) Holder()->ChildAccessChanged(*for_, acValue);
}

void TLabel::ParentChanged() { AutoSize(); }

void TLabel::AutoSize() {
    if (!Holder() || (CaptionView().empty() && value_.View().empty())) return;
    const SIZE caption = Holder()->TextExtent(CaptionView());
    captionWidth_ = caption.cx;
    captionHeight_ = caption.cy;
    valueLeft_ = caption.cx + 2 * Holder()->TextExtent(L" ").cx;
    const int width = value_.View().empty() ? caption.cx : valueLeft_ + Holder()->TextExtent(value_.View()).cx;
    SetBounds(Left(), Top(), width, caption.cy);
}

void TLabel::Paint(HDC dc) {
    RECT all{0, 0, Width(), Height()};
    FillRectColor(dc, all, PartColor(TPart::Back, ColorToRGB(Color())));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, PartColor(TPart::Text, ColorToRGB(FontColor())));
    if (!Enabled()) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    const std::wstring_view caption = CaptionView();
    TextOutW(dc, 0, 0, caption.data(), static_cast<int>(caption.size()));
    if (const std::wstring_view value = value_.View(); !value.empty() && Holder()) {
        if (Enabled()) SetTextColor(dc, PartColor(TPart::Text, ColorToRGB(clBlue)));
        TextOutW(dc, valueLeft_, 0, value.data(), static_cast<int>(value.size()));
    }
}

TAccessInfo TLabel::AccessInfo() const {
    return {ROLE_SYSTEM_STATICTEXT, STATE_SYSTEM_READONLY, AccessibleName(), {}, {}, {}};
}

}  // namespace platform

/*
 * Sizes a label to its caption and optional value text, and draws both. AutoSize measures them
 * through the form and keeps the caption's size and the value's start, which SetValueText and
 * Paint then rely on, so it must run again whenever the caption or the font changes. Text changes
 * are also reported for the control this label names or shows the value of.
 */
#include "platform/controls/label.h"

#include <oleacc.h>

#include <algorithm>

#include "platform/controls/paint.h"

namespace platform {

TLabel::TLabel() : TControl(65, 17) {}

void TLabel::SetCaption(const std::wstring& v) {
    if (CaptionView() == v) return;
    // Stored first, as AutoSize measures the stored caption.
    TControl::SetCaption(v);
    AutoSize();
    if (for_ && Holder()) Holder()->ChildAccessChanged(*for_, forValue_ ? acValue : acName);
}

void TLabel::SetValueText(std::wstring_view v) {
    if (value_.View() == v) return;
    value_.Assign(v);
    // A live value changes at every pass: only its own text is measured again, and only its own
    // part, as wide as the old or the new one, is drawn again.
    if (Holder() && captionHeight_ > 0 && Height() == captionHeight_) {
        // Taken before the width changes. With valueLeft_ 48, a value shrinking from 30 to 20
        // pixels takes the width from 78 to 68 and redraws 48 to 78, which wipes the old end. An
        // emptied value falls back to the caption's width, so the part then starts there.
        const int old = Width();
        const int width = v.empty() ? captionWidth_ : valueLeft_ + Holder()->TextExtent(v).cx;
        SetWidthRedrawing(width, RECT{std::min({valueLeft_, old, width}), 0, std::max(old, width), Height()});
    } else {
        AutoSize();
        // AutoSize redraws nothing when the size comes out the same, though the text differs.
        Invalidate();
    }
    if (for_ && Holder()) Holder()->ChildAccessChanged(*for_, acValue);
}

void TLabel::ParentChanged() { AutoSize(); }

void TLabel::AutoSize() {
    // Without a form there is no font to measure with, and without any text the label keeps its
    // size.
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
    const COLORREF back = PartColor(TPart::Back, ColorToRGB(Color()));
    const std::wstring_view caption = CaptionView();
    // Outside a form valueLeft_ may never have been measured, so the value is left out.
    const std::wstring_view value = Holder() ? value_.View() : std::wstring_view();
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, PartColor(TPart::Text, ColorToRGB(FontColor())));
    if (!Enabled()) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    // A value redrawn alone leaves the name as it is (SetValueText): one call fills and writes.
    RECT clip;
    // Taken only when the area to redraw begins at or after the value, so the caption needs no
    // drawing; clipping keeps the opaque fill of the whole rectangle off it.
    if (!value.empty() && GetClipBox(dc, &clip) != ERROR && clip.left >= valueLeft_) {
        if (Enabled()) SetTextColor(dc, PartColor(TPart::Text, ColorToRGB(clBlue)));
        SetBkColor(dc, back);
        ExtTextOutW(dc, valueLeft_, 0, ETO_OPAQUE, &all, value.data(), static_cast<UINT>(value.size()), nullptr);
        return;
    }
    FillRectColor(dc, all, back);
    TextOutW(dc, 0, 0, caption.data(), static_cast<int>(caption.size()));
    if (!value.empty()) {
        if (Enabled()) SetTextColor(dc, PartColor(TPart::Text, ColorToRGB(clBlue)));
        TextOutW(dc, valueLeft_, 0, value.data(), static_cast<int>(value.size()));
    }
}

TAccessInfo TLabel::AccessInfo() const {
    return {ROLE_SYSTEM_STATICTEXT, STATE_SYSTEM_READONLY, AccessibleName(), {}, {}, {}};
}

}  // namespace platform

#include "platform/controls/progress_bar.h"

#include <oleacc.h>

#include <algorithm>

#include "platform/controls/paint.h"
#include "platform/screen/system_dpi.h"
#include "platform/text/ui_texts.h"

namespace platform {

TBarGraph::TBarGraph() : TControl(150, SystemMetricAt96(SM_CYVSCROLL)) {}

void TBarGraph::SetPosition(int v) {
    v = range_.Clamp(v);
    if (v == position_) return;
    position_ = v;
    Invalidate();
    AccessChanged(acValue);
}

void TBarGraph::SetMin(int v) {
    if (!range_.SetMin(v)) return;
    position_ = range_.Clamp(position_);
    Invalidate();
}

void TBarGraph::SetMax(int v) {
    if (!range_.SetMax(v)) return;
    position_ = range_.Clamp(position_);
    Invalidate();
}

void TBarGraph::SetOrientation(TProgressBarOrientation v) { ChangeShown(orientation_, v); }

void TBarGraph::SetBarColor(TColor v) { ChangeShown(barColor_, v); }

void TBarGraph::SetBackgroundColor(TColor v) { ChangeShown(backgroundColor_, v); }

void TBarGraph::SetState(TProgressBarState v) {
    if (ChangeShown(state_, v)) AccessChanged(acState);
}

void TBarGraph::SetPeak(int v) {
    v = range_.Clamp(v);
    if (hasPeak_ && v == peak_) return;
    hasPeak_ = true;
    peak_ = v;
    Invalidate();
}

void TBarGraph::ClearPeak() {
    if (!hasPeak_) return;
    hasPeak_ = false;
    Invalidate();
}

namespace {

// Thin diagonal lines over r, every `step` pixels: the error's mark. Each line is cut to r by
// hand, not by a clip: saving and restoring the surface for one would cost more than the bar. A
// line from (x, bottom) to (x + h, top) covers (x + i, bottom - i) for i in 0..h-1; the same
// pixels inside r are those of i0..i1-1.
void Hatch(HDC dc, const RECT& r, int step, COLORREF color) {
    SelectObject(dc, GetStockObject(DC_PEN));
    SetDCPenColor(dc, color);
    const int h = r.bottom - r.top;
    for (int x = r.left - h; x < r.right; x += step) {
        const int i0 = std::max(1, static_cast<int>(r.left) - x), i1 = std::min(h, static_cast<int>(r.right) - x);
        if (i0 >= i1) continue;
        MoveToEx(dc, x + i0, r.bottom - i0, nullptr);
        LineTo(dc, x + i1, r.bottom - i1);
    }
}

// The bar's colour at 60 % of each channel: dark enough to show over the bar and beside it.
COLORREF Darker(COLORREF c) {
    return RGB(GetRValue(c) * 3 / 5, GetGValue(c) * 3 / 5, GetBValue(c) * 3 / 5);
}

}  // namespace

void TBarGraph::Paint(HDC dc) {
    RECT all{0, 0, Width(), Height()};
    RECT inner{1, 1, Width() - 1, Height() - 1};
    Frame3D(dc, all, 1, false);
    FillRectColor(dc, inner, PartColor(TPart::Back, ColorToRGB(backgroundColor_)));
    TColor bar = state_ == pbsError ? TColor{0x0000FF} : state_ == pbsPaused ? TColor{0x00FFFF} : barColor_;
    bool horizontal = orientation_ == pbHorizontal;
    long long length = horizontal ? inner.right - inner.left : inner.bottom - inner.top;
    if (length > 0 && range_.max > range_.min) {
        int filled = static_cast<int>(length * (static_cast<long long>(position_) - range_.min) /
                                      (static_cast<long long>(range_.max) - range_.min));
        RECT r = inner;
        if (horizontal)
            r.right = r.left + filled;
        else
            r.top = r.bottom - filled;
        if (filled > 0) FillRectColor(dc, r, PartColor(TPart::Lit, ColorToRGB(bar)));
        // At the bar's own end the end shows it: the mark is drawn only above the value.
        if (hasPeak_ && peak_ > position_) PaintPeak(dc, inner, length, horizontal);
    }
    if (state_ == pbsError) Hatch(dc, inner, std::max(ScaleValue(6), 4), PartColor(TPart::Text, RGB(0, 0, 0)));
    if (Focused()) DrawFocusFrame(dc, inner);
}

void TBarGraph::PaintPeak(HDC dc, const RECT& inner, long long length, bool horizontal) const {
    const int at = static_cast<int>(length * (static_cast<long long>(peak_) - range_.min) /
                                    (static_cast<long long>(range_.max) - range_.min));
    RECT mark = inner;
    if (horizontal) {
        mark.left = std::max<long>(inner.left, inner.left + at - 2);
        mark.right = mark.left + 2;
    } else {
        mark.bottom = std::min<long>(inner.bottom, inner.bottom - at + 2);
        mark.top = mark.bottom - 2;
    }
    FillRectColor(dc, mark, PartColor(TPart::Text, Darker(ColorToRGB(barColor_))));
}

TAccessInfo TBarGraph::AccessInfo() const {
    long state = STATE_SYSTEM_READONLY;
    std::wstring description;
    if (state_ == pbsError) {
        state |= STATE_SYSTEM_ALERT_HIGH;
        description = UiTexts().Error;
    } else if (state_ == pbsPaused) {
        state |= STATE_SYSTEM_ALERT_MEDIUM;
        description = UiTexts().Paused;
    }
    return {ROLE_SYSTEM_PROGRESSBAR, state, AccessibleName(), std::to_wstring(position_), description, {}};
}

}  // namespace platform

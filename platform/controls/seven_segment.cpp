/*
 * Shows a short text on a row of seven-segment digits and reports the same text to accessibility
 * clients. The display splits its text into one part per digit; each digit stores its part and
 * tells the display, which resizes itself to the digit count and repaints. Paint turns each
 * digit's character into a mask of segments and draws them as polygons. The digits hold a
 * reference to their display, so they must not outlive it.
 */
#include "platform/controls/seven_segment.h"

#include <oleacc.h>

#include <stdexcept>

#include "platform/controls/paint.h"
#include "platform/text/sysutils.h"

namespace platform {

namespace {

// Both the point and the comma count in every locale, besides the locale's own separator.
bool IsSeparator(wchar_t c) { return c == L'.' || c == L',' || c == DecimalSeparator(); }

// Segments a..g as bits 0..6.
int SegmentsOf(wchar_t c) {
    static const int digits[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    if (c >= L'0' && c <= L'9') return digits[c - L'0'];
    // Each value is a sum of segment bits: the minus sign, 0x40, is bit 6 alone, the middle bar g.
    // A character not listed gives 0, a digit with all its segments unlit.
    switch (c) {
        case L'-': return 0x40;
        case L'_': return 0x08;
        case L'A': case L'a': return 0x77;
        case L'B': case L'b': return 0x7C;
        case L'C': return 0x39;
        case L'c': return 0x58;
        case L'D': case L'd': return 0x5E;
        case L'E': case L'e': return 0x79;
        case L'F': case L'f': return 0x71;
        case L'H': case L'h': return 0x76;
        case L'L': case L'l': return 0x38;
        case L'P': case L'p': return 0x73;
        case L'o': return 0x5C;
        case L'r': return 0x50;
        case L'u': return 0x1C;
        default: return 0;
    }
}

// A hexagonal segment between two points on one line, 2 * h pixels thick.
void Segment(HDC dc, int x1, int y1, int x2, int y2, int h) {
    POINT p[6];
    // The first and last points are the pointed tips and the other four lie h to each side. With h
    // = 2, a bar from x 5 to 13 has its flat edges from 7 to 11. The start must be the left or
    // upper end, or the slopes turn outward.
    if (y1 == y2) {
        p[0] = {x1, y1}, p[1] = {x1 + h, y1 - h}, p[2] = {x2 - h, y1 - h};
        p[3] = {x2, y1}, p[4] = {x2 - h, y1 + h}, p[5] = {x1 + h, y1 + h};
    } else {
        p[0] = {x1, y1}, p[1] = {x1 + h, y1 + h}, p[2] = {x1 + h, y2 - h};
        p[3] = {x1, y2}, p[4] = {x1 - h, y2 - h}, p[5] = {x1 - h, y1 + h};
    }
    Polygon(dc, p, 6);
}

// `s` turns a length in the 20 x 30 design cell into the display's pixels.
template <class ScaleFn>
void PaintDigit(HDC dc, int ox, int segments, bool point, COLORREF lit, COLORREF unlit, ScaleFn s) {
    // Centre lines of a 20 x 30 cell: columns 4 and 14, rows 4, 15 and 26.
    const int L = ox + s(4), R = ox + s(14), T = s(4), M = s(15), B = s(26), one = s(1);
    struct Seg { int x1, y1, x2, y2; };
    const Seg seg[7] = {
        {L + one, T, R - one, T},  // a
        {R, T + one, R, M - one},  // b
        {R, M + one, R, B - one},  // c
        {L + one, B, R - one, B},  // d
        {L, M + one, L, B - one},  // e
        {L, T + one, L, M - one},  // f
        {L + one, M, R - one, M},  // g
    };
    // Unlit segments are drawn as well, in their own colour, so that the whole figure stays
    // visible behind the lit ones.
    for (int i = 0; i < 7; ++i) {
        COLORREF c = (segments >> i) & 1 ? lit : unlit;
        UseDCPenBrush(dc, c, c);
        Segment(dc, seg[i].x1, seg[i].y1, seg[i].x2, seg[i].y2, s(2));
    }
    COLORREF c = point ? lit : unlit;
    UseDCPenBrush(dc, c, c);
    Ellipse(dc, ox + s(16), B - one, ox + s(20), B + s(3));
}

}  // namespace

void TSegmentDigit::SetText(const std::wstring& v) {
    // An unchanged text stops here, so refilling the display repaints and announces only the
    // digits that differ.
    if (text_.View() == v) return;
    text_.Assign(v);
    display_.DigitsChanged();
    display_.AccessChanged(acValue);
}

void TSegmentDigit::SetUseDP(bool v) {
    if (v == useDP_) return;
    useDP_ = v;
    display_.DigitsChanged();
}

TSegmentDigit* TSegmentDigits::Add() {
    auto digit = std::make_unique<TSegmentDigit>(display_);
    TSegmentDigit* added = digit.get();
    if (first_)
        rest_.push_back(std::move(digit));
    else
        first_ = std::move(digit);
    // Called once the digit is stored, since the new width is worked out from Count.
    display_.DigitsChanged();
    return added;
}

TSegmentDigit* TSegmentDigits::operator[](int i) const {
    if (i == 0 && first_) return first_.get();
    // Index 0 of an empty row also ends here, as first_ is null; an index past the end throws the
    // same type from at().
    if (i < 1) throw std::out_of_range("no such digit");
    return rest_.at(static_cast<size_t>(i) - 1).get();
}

TSegmentDisplay::TSegmentDisplay() : TControl(0, 30) {}

void TSegmentDisplay::DigitsChanged() {
    // Sized at 96 per inch and scaled by its edges, as the form scales every control.
    const RECT d = DesignBounds();
    // The width is the distance between two scaled edges: three digits at a design left of 10 span
    // 10 to 70, and each edge is scaled by itself.
    SetBounds(Left(), Top(), ScaleValue(d.left + digits_.Count() * DigitWidth()) - ScaleValue(d.left),
              ScaleValue(d.top + DigitHeight()) - ScaleValue(d.top));
    Invalidate();
}

std::wstring TSegmentDisplay::Text() const {
    std::wstring s;
    for (int i = 0; i < digits_.Count(); ++i) s += digits_[i]->Text();
    return s;
}

void TSegmentDisplay::SetText(const std::wstring& v) {
    // One digit per character; a separator joins the digit before it (or stands alone).
    std::vector<std::wstring> parts;
    for (wchar_t c : v) {
        // "12.5" becomes "1", "2." and "5". A second separator in a row starts a part of its own,
        // since the part before it already ends in one.
        if (IsSeparator(c) && !parts.empty() && !parts.back().empty() && !IsSeparator(parts.back().back()))
            parts.back() += c;
        else
            parts.emplace_back(1, c);
    }
    // Digits beyond the text are emptied and parts beyond the digits are dropped: "12.5" on two
    // digits shows "1" and "2.".
    for (int i = 0; i < digits_.Count(); ++i)
        digits_[i]->SetText(i < static_cast<int>(parts.size()) ? parts[i] : std::wstring());
}

void TSegmentDisplay::SetSegmentLitColor(TColor v) { ChangeShown(litColor_, v); }

void TSegmentDisplay::SetSegmentUnlitColor(TColor v) { ChangeShown(unlitColor_, v); }

void TSegmentDisplay::Paint(HDC dc) {
    RECT all{0, 0, Width(), Height()};
    FillRectColor(dc, all, PartColor(TPart::Back, ColorToRGB(Color())));
    COLORREF lit = PartColor(TPart::Lit, ColorToRGB(litColor_)), unlit = PartColor(TPart::Back, ColorToRGB(unlitColor_));
    for (int i = 0; i < digits_.Count(); ++i) {
        const auto* d = digits_[i];
        const std::wstring t = d->Text();
        int segments = 0;
        bool point = false;
        if (!t.empty()) {
            // A lone separator leaves the segments unlit and can light just the point. With UseDP
            // off the separator is not shown, though Text still contains it.
            if (IsSeparator(t.back())) {
                point = d->UseDP();
                if (t.size() > 1) segments = SegmentsOf(t[0]);
            } else {
                segments = SegmentsOf(t[0]);
            }
        }
        // Each left edge is scaled from the digit's design position, so that rounding does not add
        // up along the row.
        PaintDigit(dc, ScaleValue(i * DigitWidth()), segments, point, lit, unlit,
                   [this](int v) { return ScaleValue(v); });
    }
    if (Focused()) DrawFocusFrame(dc, all);
}

TAccessInfo TSegmentDisplay::AccessInfo() const {
    return {ROLE_SYSTEM_STATICTEXT, STATE_SYSTEM_READONLY, AccessibleName(), Text(), {}, {}};
}

}  // namespace platform

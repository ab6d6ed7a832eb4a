/*
 * Draws fills, lines, frames and captions, mostly through the stock DC pen and brush, whose
 * colours live in the DC. Nothing is put back afterwards: the pen, brush, text colours and
 * background mode set by one helper stay in force, so a caller must set what its next drawing
 * needs.
 */
#include "platform/controls/paint.h"

#include <utility>

namespace platform {

void FillRectColor(HDC dc, const RECT& r, COLORREF c) {
    // An opaque text output of no characters paints just the rectangle in the background colour,
    // so no brush has to be made or selected.
    SetBkColor(dc, c);
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
}

void UseDCPenBrush(HDC dc, COLORREF pen, COLORREF brush) {
    SelectObject(dc, GetStockObject(DC_PEN));
    SelectObject(dc, GetStockObject(DC_BRUSH));
    SetDCPenColor(dc, pen);
    SetDCBrushColor(dc, brush);
}

COLORREF Blend(COLORREF a, COLORREF b, int percentB) {
    // Whole-number mixing of one channel, with the fraction dropped: 200 with 0 at 35 percent
    // gives 200 * 65 / 100 = 130.
    auto mix = [&](int ca, int cb) { return (ca * (100 - percentB) + cb * percentB) / 100; };
    return RGB(mix(GetRValue(a), GetRValue(b)), mix(GetGValue(a), GetGValue(b)), mix(GetBValue(a), GetBValue(b)));
}

void Line(HDC dc, int x1, int y1, int x2, int y2, COLORREF c) {
    SelectObject(dc, GetStockObject(DC_PEN));
    SetDCPenColor(dc, c);
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
}

void Frame3D(HDC dc, RECT r, int width, bool raised) {
    COLORREF light = PartColor(TPart::Back, RGB(255, 255, 255)), dark = PartColor(TPart::Text, RGB(128, 128, 128));
    if (!raised) std::swap(light, dark);
    for (int i = 0; i < width && r.right - r.left > 1 && r.bottom - r.top > 1; ++i) {
        // LineTo leaves out its end pixel, so each stroke starts on the corner where the last one
        // stopped. The final stroke aims at left - 1 so that the bottom-left corner is coloured
        // too.
        Line(dc, r.left, r.bottom - 1, r.left, r.top, light);
        LineTo(dc, r.right - 1, r.top);
        Line(dc, r.right - 1, r.top, r.right - 1, r.bottom - 1, dark);
        LineTo(dc, r.left - 1, r.bottom - 1);
        InflateRect(&r, -1, -1);
    }
}

void DrawCaption(HDC dc, std::wstring_view text, RECT r, UINT format, COLORREF color, bool enabled) {
    SetBkMode(dc, TRANSPARENT);
    format |= DT_SINGLELINE | DT_NOPREFIX;
    // The form's reading order, which its canvas carries.
    if (GetTextAlign(dc) & TA_RTLREADING) format |= DT_RTLREADING;
    if (!enabled) {
        // Embossed grey, as the system shows disabled text.
        RECT shadow = r;
        OffsetRect(&shadow, 1, 1);
        SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
        DrawTextW(dc, text.data(), static_cast<int>(text.size()), &shadow, format);
        color = GetSysColor(COLOR_GRAYTEXT);
    }
    SetTextColor(dc, enabled ? PartColor(TPart::Text, color) : color);
    DrawTextW(dc, text.data(), static_cast<int>(text.size()), &r, format);
}

void DrawFocusFrame(HDC dc, const RECT& r) {
    // Black on white, so that the dots show on any colour the control was given.
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkColor(dc, RGB(255, 255, 255));
    DrawFocusRect(dc, &r);
}

}  // namespace platform

// What every control's paint uses: it draws with the DC's own pen and brush colours, so that no
// control keeps GDI objects between paints.
#pragma once

#include <windows.h>

#include <string_view>

#include "platform/controls/color.h"

namespace platform {

inline constexpr double kPi = 3.14159265358979323846;

void FillRectColor(HDC dc, const RECT& r, COLORREF c);
void UseDCPenBrush(HDC dc, COLORREF pen, COLORREF brush);
// `percentB` of b mixed into a.
COLORREF Blend(COLORREF a, COLORREF b, int percentB);
void Line(HDC dc, int x1, int y1, int x2, int y2, COLORREF c);

// A wide pen made for one paint and gone after it.
class WidePen {
public:
    WidePen(HDC dc, int width, COLORREF c)
        : dc_(dc), pen_(CreatePen(PS_SOLID, width, c)), old_(SelectObject(dc, pen_)) {}
    ~WidePen() {
        SelectObject(dc_, old_);
        DeleteObject(pen_);
    }
    WidePen(const WidePen&) = delete;
    WidePen& operator=(const WidePen&) = delete;

private:
    HDC dc_;
    HPEN pen_;
    HGDIOBJ old_;
};

// The system's dotted focus frame just inside `r`, for a control that has the focus.
void DrawFocusFrame(HDC dc, const RECT& r);

// A 3-D frame `width` pixels thick: light top-left and dark bottom-right when raised.
void Frame3D(HDC dc, RECT r, int width, bool raised);
// A one-line caption (in high contrast in the window text); a disabled one embossed grey.
void DrawCaption(HDC dc, std::wstring_view text, RECT r, UINT format, COLORREF color, bool enabled);

}  // namespace platform

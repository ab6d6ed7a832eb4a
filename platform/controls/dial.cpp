/*
 * Maps a position in an integer range to an angle on a 270 degree sweep, and mouse input back from
 * angle to position. Mouse, wheel and step keys go through MoveTo, which works in 64 bits; it and
 * the other ways to set a value end in SetPosition, the one place where the position is stored,
 * the repaint asked for and OnChange called. Paint keeps no state of its own: it works out the
 * pointer's fraction from position_ and range_ each time.
 */
#include "platform/controls/dial.h"

#include <oleacc.h>

#include <algorithm>
#include <cmath>
#include <cwchar>

#include "platform/controls/paint.h"
#include "platform/text/sysutils.h"

namespace platform {

namespace {
// Degrees run counter-clockwise from three o'clock, so the sweep is subtracted: fraction 0.5 gives
// 225 - 135 = 90, straight up.
constexpr double kDialStart = 225.0;  // Min at lower left ...
constexpr double kDialSweep = 270.0;  // ... turning clockwise to Max at lower right.

// The point at `fraction` of the sweep, `radius` from the centre (cx, cy).
POINT AtSweep(double cx, double cy, double fraction, double radius) {
    double a = (kDialStart - kDialSweep * fraction) * kPi / 180;
    // The sine is subtracted because y grows downwards on the screen.
    return POINT{static_cast<LONG>(std::lround(cx + radius * std::cos(a))),
                 static_cast<LONG>(std::lround(cy - radius * std::sin(a)))};
}

}  // namespace

TDial::TDial() : TControl(51, 51) {}

void TDial::MoveTo(int64_t v) {
    SetPosition(static_cast<int>(std::clamp<int64_t>(v, range_.min, range_.max)));
}

// Widened before subtracting: the full int range spans 4294967295, which an int cannot hold.
int64_t TDial::Span() const { return int64_t{range_.max} - range_.min; }

void TDial::SetPosition(int v) {
    v = range_.Clamp(v);
    // Also ends the recursion when an OnChange handler sets the position it was just told of.
    if (v == position_) return;
    position_ = v;
    Invalidate();
    AccessChanged(acValue);
    // Called last, so that a handler reads the new position.
    if (OnChange) OnChange(this);
}

void TDial::SetMin(int v) {
    if (!range_.SetMin(v)) return;
    // Needed even when the position stays: the same position lies at another fraction of the new
    // range, and SetPosition returns early without a repaint.
    Invalidate();
    // Brings the position into the new range: with position 10, raising Min to 20 moves it to 20
    // and calls OnChange.
    SetPosition(position_);
}

void TDial::SetMax(int v) {
    if (!range_.SetMax(v)) return;
    Invalidate();
    SetPosition(position_);
}

void TDial::SetPointerShape(TDialPointerShape v) { ChangeShown(pointerShape_, v); }

void TDial::SetTickStyle(TDialTickStyle v) { ChangeShown(tickStyle_, v); }

void TDial::SetPointerColorOn(TColor v) { ChangeShown(pointerColorOn_, v); }

void TDial::SetPointerColorOff(TColor v) { ChangeShown(pointerColorOff_, v); }

void TDial::Paint(HDC dc) {
    const int w = Width(), h = Height();
    // Pixel centres count from 0, so a width of 51 has its centre at 25.
    const double cx = (w - 1) / 2.0, cy = (h - 1) / 2.0;
    const double outer = std::min(w, h) / 2.0 - 1;  // tick ends
    const double knob = outer - ScaleValue(6);      // knob radius
    auto at = [&](double fraction, double radius) { return AtSweep(cx, cy, fraction, radius); };

    // The corners around the knob take the form's colour; the dial's own Color is the knob's face.
    COLORREF back = PartColor(TPart::Back, ColorToRGB(Holder() ? Holder()->Color() : clBtnFace));
    const COLORREF ink = PartColor(TPart::Text, RGB(48, 48, 48));
    RECT all{0, 0, w, h};
    FillRectColor(dc, all, back);

    if (tickStyle_ != tsNone) {
        // Eleven ticks at tenths of the sweep, whatever the range.
        for (int i = 0; i <= 10; ++i) {
            POINT p = at(i / 10.0, knob + ScaleValue(2)), q = at(i / 10.0, outer);
            Line(dc, p.x, p.y, q.x, q.y, ink);
        }
    }

    COLORREF face = PartColor(TPart::Face, ColorToRGB(Color()));
    int l = static_cast<int>(std::lround(cx - knob)), t = static_cast<int>(std::lround(cy - knob));
    // GDI leaves out the right and bottom edges of an ellipse's box, hence the added 1.
    int r = static_cast<int>(std::lround(cx + knob)) + 1, b = static_cast<int>(std::lround(cy + knob)) + 1;
    UseDCPenBrush(dc, ink, face);
    Ellipse(dc, l, t, r, b);
    // Raised rim: light arc on the upper left, shade on the lower right.
    SelectObject(dc, GetStockObject(DC_PEN));
    SetDCPenColor(dc, Blend(face, RGB(255, 255, 255), 75));
    // Arc runs counter-clockwise by default, from the upper right corner's direction over the top
    // left to the lower left; the second call swaps the ends to get the other half.
    Arc(dc, l + 1, t + 1, r - 1, b - 1, r, t, l, b);
    SetDCPenColor(dc, Blend(face, RGB(0, 0, 0), 40));
    Arc(dc, l + 1, t + 1, r - 1, b - 1, l, b, r, t);

    // An empty range shows the pointer at Min instead of dividing by zero.
    double f = range_.max > range_.min ? double(int64_t{position_} - range_.min) / double(Span()) : 0.0;
    PaintPointer(dc, cx, cy, knob, f,
                 Enabled() ? PartColor(TPart::Text, ColorToRGB(pointerColorOn_))
                           : PartColor(TPart::Gray, ColorToRGB(pointerColorOff_)));
    if (Focused()) {
        // DrawFocusRect depends on the DC's text and background colours, so both are set whatever
        // was drawn before.
        SetTextColor(dc, RGB(0, 0, 0));
        SetBkColor(dc, RGB(255, 255, 255));
        DrawFocusRect(dc, &all);
    }
}

void TDial::PaintPointer(HDC dc, double cx, double cy, double knob, double f, COLORREF pointer) {
    auto at = [&](double fraction, double radius) { return AtSweep(cx, cy, fraction, radius); };
    switch (pointerShape_) {
        case psLine: {
            WidePen pen(dc, ScaleValue(3), pointer);
            POINT p = at(f, knob * 0.25), q = at(f, knob - ScaleValue(3));
            MoveToEx(dc, p.x, p.y, nullptr);
            LineTo(dc, q.x, q.y);
            break;
        }
        case psTriangle: {
            double a = (kDialStart - kDialSweep * f) * kPi / 180;
            // The base is centred on the pointer's axis at baseR, and its two corners lie `half`
            // to either side, at right angles to the axis. With a knob radius of 20 at 96 per
            // inch, the tip is at 18, the base at 7 and each corner 5.6 off the axis.
            double tipR = knob - ScaleValue(2), baseR = knob * 0.35, half = knob * 0.28;
            POINT tri[3] = {
                {std::lround(cx + tipR * std::cos(a)), std::lround(cy - tipR * std::sin(a))},
                {std::lround(cx + baseR * std::cos(a) - half * std::sin(a)),
                 std::lround(cy - baseR * std::sin(a) - half * std::cos(a))},
                {std::lround(cx + baseR * std::cos(a) + half * std::sin(a)),
                 std::lround(cy - baseR * std::sin(a) + half * std::cos(a))},
            };
            UseDCPenBrush(dc, pointer, pointer);
            Polygon(dc, tri, 3);
            break;
        }
        case psDot: {
            POINT p = at(f, knob * 0.65);
            const int r = ScaleValue(3);
            UseDCPenBrush(dc, pointer, pointer);
            // The added 1 makes up for the excluded edge: radius 3 covers 7 pixels, centred on p.
            Ellipse(dc, p.x - r, p.y - r, p.x + r + 1, p.y + r + 1);
            break;
        }
    }
}

void TDial::TurnTo(int x, int y) {
    double dx = x - (Width() - 1) / 2.0, dy = (Height() - 1) / 2.0 - y;
    // The exact centre has no direction, so the dial stays as it is.
    if (dx == 0 && dy == 0) return;
    double angle = std::atan2(dy, dx) * 180 / kPi;
    // Degrees clockwise from Min. The angle is within -180 to 180, so the difference is 45 to 405,
    // and fmod folds a full turn away: lower left, at -135, gives 360 and so 0.
    double t = std::fmod(kDialStart - angle + 720.0, 360.0);
    double f;
    // On a 51 x 51 dial a click at (25, 0) has angle 90 and t 135, so f is 0.5. Between 270 and
    // 360 lies the gap, split at 315: below that Max is nearer, from there on Min.
    if (t <= kDialSweep)
        f = t / kDialSweep;
    else  // the gap at the bottom: the nearer end
        f = t < kDialSweep + (360 - kDialSweep) / 2 ? 1.0 : 0.0;
    MoveTo(range_.min + std::llround(f * double(Span())));
}

void TDial::MouseDown(int x, int y) {
    if (Enabled()) TurnTo(x, y);
}

void TDial::MouseMove(int x, int y, bool buttonDown) {
    if (buttonDown && Enabled()) TurnTo(x, y);
}

bool TDial::MouseWheel(int delta) {
    int notches = delta / WHEEL_DELTA;
    // High-resolution wheels send parts of a notch: 30 or -30 divides to 0 and counts as one step
    // in its direction.
    if (notches == 0) notches = delta > 0 ? 1 : -1;
    MoveTo(int64_t{position_} + notches);
    return true;
}

bool TDial::KeyDown(UINT vk) {
    // At least 1, or the page keys would do nothing on a range shorter than 10.
    const int64_t page = std::max<int64_t>(Span() / 10, 1);
    switch (vk) {
        case VK_UP:
        case VK_RIGHT: MoveTo(int64_t{position_} + 1); return true;
        case VK_DOWN:
        case VK_LEFT: MoveTo(int64_t{position_} - 1); return true;
        case VK_PRIOR: MoveTo(position_ + page); return true;
        case VK_NEXT: MoveTo(position_ - page); return true;
        case VK_HOME: SetPosition(range_.min); return true;
        case VK_END: SetPosition(range_.max); return true;
        // Leaves the key to the form.
        default: return false;
    }
}

namespace {

// A decimal number as a person types it: the locale's decimal separator or a point, blanks
// around; no hexadecimal, no infinity.
bool ParseNumber(const std::wstring& text, double& out) {
    std::wstring t;
    for (wchar_t c : text) {
        // Keeps out what wcstod would otherwise accept, such as "0x10", "inf" and "nan"; the
        // letter e stays for exponents, so "1e2" is 100.
        if (!std::wcschr(L"0123456789+-.eE \t", c) && c != DecimalSeparator()) return false;
        t += c == DecimalSeparator() ? L'.' : c;
    }
    const wchar_t* begin = t.c_str();
    wchar_t* end = nullptr;
    const double v = std::wcstod(begin, &end);
    // Nothing was read, as with an empty text or a lone sign.
    if (end == begin) return false;
    while (*end == L' ' || *end == L'\t') ++end;
    // Anything left after the number refuses the whole text: "1-2" stops at the second sign.
    if (*end != 0 || std::isnan(v)) return false;
    out = v;
    return true;
}

}  // namespace

TAccessInfo TDial::AccessInfo() const {
    // The value label, when the dial has one, shows the value with its unit.
    const std::wstring value = AccessValueFrom() ? AccessValueFrom()->Caption() : std::to_wstring(position_);
    return {ROLE_SYSTEM_SLIDER, 0, AccessibleName(), value, {}, {}};
}

bool TDial::SetAccessValue(const std::wstring& text) {
    if (!Enabled()) return false;
    // A hook decides alone: its answer is returned, and the text is not tried as a plain position
    // after a refusal.
    if (Holder() && Holder()->DialValueHook()) return Holder()->DialValueHook()(*this, text);
    double v;
    // A number too large for a double, such as "1e999", parses as infinity and is refused here.
    if (!ParseNumber(text, v) || !std::isfinite(v)) return false;
    // Clamped while still a double, because converting one outside the int range is undefined:
    // 1e300 ends at Max. Halves round to even by default, so 2.5 gives 2.
    SetPosition(static_cast<int>(std::fmax(std::fmin(std::nearbyint(v), range_.max), range_.min)));
    return true;
}

}  // namespace platform

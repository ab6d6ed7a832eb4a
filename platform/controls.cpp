/*
 * Implements controls that paint themselves with GDI into a DC they are handed and reach the
 * screen through their parent. A typical setter compares, stores, invalidates the control's
 * rectangle and, where an accessibility client would notice, reports the change, with any event
 * handler called last. Mouse and keyboard methods end in these same setters, so user input and
 * code share one path. Painting and mouse positions are local to the control, and fixed lengths
 * are scaled by the parent's pixels per inch, or 96 without a parent.
 */
#include "platform/controls.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "platform/dpi.h"
#include "platform/sysutils.h"

namespace platform {

// A top byte of 0x80 marks a system colour whose index is the low byte, so 0x8000000F asks
// GetSysColor for 15. For other values the top byte is dropped and the rest is a plain COLORREF.
COLORREF ColorToRGB(TColor color) {
    if ((color & 0xFF000000u) == 0x80000000u) return GetSysColor(static_cast<int>(color & 0xFF));
    return color & 0x00FFFFFFu;
}

namespace {

constexpr double kPi = 3.14159265358979323846;

// Painting uses the DC's own pen and brush colours, so that no control keeps GDI objects.
void FillRectColor(HDC dc, const RECT& r, COLORREF c) {
    // An opaque ExtTextOut without text fills the rectangle with the background colour and needs
    // no brush. The DC keeps that background colour afterwards.
    SetBkColor(dc, c);
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
}

void UseDCPenBrush(HDC dc, COLORREF pen, COLORREF brush) {
    // Stock objects need no deleting, and the colours belong to the DC. Nothing is restored, so
    // later drawing must select what it needs.
    SelectObject(dc, GetStockObject(DC_PEN));
    SelectObject(dc, GetStockObject(DC_BRUSH));
    SetDCPenColor(dc, pen);
    SetDCBrushColor(dc, brush);
}

COLORREF Blend(COLORREF a, COLORREF b, int percentB) {
    // Each channel is mixed in integers: 200 blended with 0 at 35 percent gives 200 * 65 / 100 =
    // 130. percentB has to lie in 0..100 for the result to stay a byte.
    auto mix = [&](int ca, int cb) { return (ca * (100 - percentB) + cb * percentB) / 100; };
    return RGB(mix(GetRValue(a), GetRValue(b)), mix(GetGValue(a), GetGValue(b)), mix(GetBValue(a), GetBValue(b)));
}

void Line(HDC dc, int x1, int y1, int x2, int y2, COLORREF c) {
    SelectObject(dc, GetStockObject(DC_PEN));
    SetDCPenColor(dc, c);
    // LineTo leaves out the end pixel but moves the current position there, so callers can carry
    // on with another LineTo.
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
}

// A wide pen made for one paint and gone after it.
class WidePen {
public:
    WidePen(HDC dc, int width, COLORREF c)
        : dc_(dc), pen_(CreatePen(PS_SOLID, width, c)), old_(SelectObject(dc, pen_)) {}
    ~WidePen() {
        // The old pen goes back first, because a pen must not be deleted while it is selected into
        // a DC.
        SelectObject(dc_, old_);
        DeleteObject(pen_);
    }
    // A copy would restore and delete the same pen a second time.
    WidePen(const WidePen&) = delete;
    WidePen& operator=(const WidePen&) = delete;

private:
    HDC dc_;
    HPEN pen_;
    HGDIOBJ old_;
};

// A 3-D frame `width` pixels thick: light top-left and dark bottom-right when raised.
void Frame3D(HDC dc, RECT r, int width, bool raised) {
    COLORREF light = RGB(255, 255, 255), dark = RGB(128, 128, 128);
    if (!raised) std::swap(light, dark);
    // Each pass draws one ring and shrinks the rectangle by a pixel per side. Stopping once a side
    // is down to one pixel keeps a thick frame from turning inside out on a tiny control.
    for (int i = 0; i < width && r.right - r.left > 1 && r.bottom - r.top > 1; ++i) {
        Line(dc, r.left, r.bottom - 1, r.left, r.top, light);
        LineTo(dc, r.right - 1, r.top);
        Line(dc, r.right - 1, r.top, r.right - 1, r.bottom - 1, dark);
        // The target is one pixel beyond the left edge because LineTo omits its last pixel;
        // otherwise the lower left corner would stay light.
        LineTo(dc, r.left - 1, r.bottom - 1);
        InflateRect(&r, -1, -1);
    }
}

void DrawCaption(HDC dc, std::wstring_view text, RECT r, UINT format, COLORREF color, bool enabled) {
    SetBkMode(dc, TRANSPARENT);
    // DT_VCENTER takes effect only with DT_SINGLELINE, and DT_NOPREFIX shows an ampersand as
    // itself instead of underlining the next letter.
    format |= DT_SINGLELINE | DT_NOPREFIX;
    if (!enabled) {
        // Embossed grey, as the system shows disabled text.
        RECT shadow = r;
        // The highlight copy is drawn first, one pixel down and right, so that the grey text lies
        // over it.
        OffsetRect(&shadow, 1, 1);
        SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
        DrawTextW(dc, text.data(), static_cast<int>(text.size()), &shadow, format);
        color = GetSysColor(COLOR_GRAYTEXT);
    }
    SetTextColor(dc, color);
    DrawTextW(dc, text.data(), static_cast<int>(text.size()), &r, format);
}

// Right and bottom edges are outside: a control 17 wide takes x from 0 to 16.
bool Inside(const TControl& c, int x, int y) { return x >= 0 && y >= 0 && x < c.Width() && y < c.Height(); }

}  // namespace

// ---- TControl ----

TControl::TControl(int width, int height) : width_(width), height_(height), design_{0, 0, width, height} {}

TControl::~TControl() {
    // The derived part is already destroyed here, so virtual calls that ChildGone makes on the
    // control no longer reach the derived overrides.
    if (parent_) parent_->ChildGone(*this);
}

void TControl::SetBounds(int left, int top, int width, int height) {
    // The edges are converted to 96 per inch, not the width and height, so controls that share an
    // edge still share it after rounding. At 144 per inch, left 15 and width 30 give design edges
    // 10 and 30.
    const int dpi = PixelsPerInch();
    if (dpi == 96)
        design_ = RECT{left, top, left + width, top + height};
    else
        design_ = RECT{MulDiv(left, 96, dpi), MulDiv(top, 96, dpi), MulDiv(left + width, 96, dpi),
                       MulDiv(top + height, 96, dpi)};
    ApplyBounds(left, top, width, height);
}

void TControl::ApplyBounds(int left, int top, int width, int height) {
    if (left == left_ && top == top_ && width == width_ && height == height_) return;
    const bool moved = left != left_ || top != top_;
    const bool vertical = top != top_ || height != height_;
    // Invalidation uses the current bounds, so it is needed twice: here for the area being left,
    // and after the change for the new one.
    Invalidate();
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    // The parent is told once the new bounds are in place. The second flag covers top and height,
    // the values a vertical index depends on; a change of width alone sets neither flag.
    if (parent_) parent_->ChildBoundsChanged(moved, vertical);
    Invalidate();
}

TColor TControl::Color() const {
    // The parent's colour is looked up at each call rather than copied, so a change there shows at
    // the next paint.
    if (parentColor_ && parent_) return parent_->Color();
    return color_;
}

void TControl::SetColor(TColor v) {
    // While the parent's colour is in use, even an equal value must go through, because setting a
    // colour ends the inheritance.
    if (v == color_ && !parentColor_) return;
    color_ = v;
    parentColor_ = false;
    Invalidate();
}

void TControl::SetParentColor(bool v) {
    if (v == parentColor_) return;
    parentColor_ = v;
    Invalidate();
}

TShortText::~TShortText() { delete[] Heap(); }

wchar_t* TShortText::Heap() const {
    // The last unit does double duty: it holds the length of inline text, or kOnHeap when the
    // first units hold a pointer. kOnHeap must therefore differ from every length up to kInline.
    if (units_[kInline] != kOnHeap) return nullptr;
    wchar_t* heap;
    // The pointer is copied out bytewise because a wchar_t array need not be aligned for a pointer
    // and may not be read as one.
    std::memcpy(&heap, units_, sizeof heap);
    return heap;
}

std::wstring_view TShortText::View() const {
    if (wchar_t* heap = Heap()) {
        uint32_t size;
        // With 16-bit units, an 8-byte pointer fills units 0 to 3 and the size takes 4 and 5.
        // kInline must be at least 6, or the marker would overlap them.
        std::memcpy(&size, units_ + 4, sizeof size);
        return {heap, size};
    }
    return {units_, units_[kInline]};
}

void TShortText::Assign(std::wstring_view v) {
    // The length is kept in 32 bits; a longer text is refused before anything has changed.
    if (v.size() > UINT32_MAX) throw std::length_error("text too long");
    wchar_t* heap = nullptr;
    if (v.size() > kInline) {
        // The new buffer is made before the old one is freed, so a failed allocation leaves the
        // old text whole. No terminating zero is stored, so users of the text must pass its length
        // along.
        heap = new wchar_t[v.size()];
        v.copy(heap, v.size());
    }
    delete[] Heap();
    if (heap) {
        const uint32_t size = static_cast<uint32_t>(v.size());
        std::memcpy(units_, &heap, sizeof heap);
        std::memcpy(units_ + 4, &size, sizeof size);
        units_[kInline] = kOnHeap;
    } else {
        v.copy(units_, v.size());
        units_[kInline] = static_cast<wchar_t>(v.size());
    }
}

void TControl::SetCaption(const std::wstring& v) {
    if (caption_.View() == v) return;
    caption_.Assign(v);
    Invalidate();
    AccessChanged(acName);
}

void TControl::SetFontColor(TColor v) {
    if (v == fontColor_) return;
    fontColor_ = v;
    Invalidate();
}

void TControl::SetEnabled(bool v) {
    if (v == enabled_) return;
    enabled_ = v;
    Invalidate();
    AccessChanged(acState);
}

bool TControl::Focused() const { return parent_ && parent_->FocusedControl() == this; }

int TControl::PixelsPerInch() const { return parent_ ? parent_->PixelsPerInch() : 96; }

// MulDiv rounds to the nearest pixel: 13 at 120 per inch is 16.25 and gives 16, while 3 at 144 is
// 4.5 and gives 5.
int TControl::ScaleValue(int designPixels) const { return MulDiv(designPixels, PixelsPerInch(), 96); }

void TControl::AccessChanged(TAccessChange what) {
    if (parent_) parent_->ChildAccessChanged(*this, what);
}

void TControl::Invalidate() {
    if (parent_) parent_->InvalidateContent(BoundsRect());
}

// ---- TJvLED ----

TJvLED::TJvLED() : TControl(17, 17) {}

void TJvLED::SetStatus(bool v) {
    if (v == status_) return;
    status_ = v;
    Invalidate();
    AccessChanged(acValue);
}

void TJvLED::SetColorOn(TColor v) {
    if (v == colorOn_) return;
    colorOn_ = v;
    // Only the colour now showing needs a repaint; the other appears when the status changes.
    if (status_) Invalidate();
}

void TJvLED::SetColorOff(TColor v) {
    if (v == colorOff_) return;
    colorOff_ = v;
    if (!status_) Invalidate();
}

void TJvLED::Paint(HDC dc) {
    RECT all{0, 0, Width(), Height()};
    FillRectColor(dc, all, ColorToRGB(Color()));
    int w = Width(), h = Height();
    COLORREF fill = ColorToRGB(status_ ? colorOn_ : colorOff_);
    // Unlit: a dark rim round the dull colour; lit: a softer rim and a glint at the upper left.
    COLORREF rim = status_ ? Blend(fill, RGB(0, 0, 0), 35) : Blend(fill, RGB(0, 0, 0), 60);
    UseDCPenBrush(dc, rim, fill);
    Ellipse(dc, 1, 1, w - 1, h - 1);
    if (status_) {
        // The glint is placed in seventeenths of the size, after the default 17 x 17 light. At a
        // width of 34 it runs from 8 to 14.
        COLORREF glint = Blend(fill, RGB(255, 255, 255), 70);
        UseDCPenBrush(dc, glint, glint);
        Ellipse(dc, w * 4 / 17, h * 3 / 17, w * 7 / 17, h * 6 / 17);
    } else {
        Line(dc, w * 5 / 17, h * 13 / 17, w * 12 / 17, h * 13 / 17, Blend(fill, RGB(0, 0, 0), 25));
    }
}

// ---- TJvTransparentButton ----

TJvTransparentButton::TJvTransparentButton() : TControl(75, 25) {}

void TJvTransparentButton::SetDown(bool v) {
    if (v == down_) return;
    down_ = v;
    Invalidate();
    AccessChanged(acState);
}

void TJvTransparentButton::SetBorderWidth(int v) {
    if (v < 0) v = 0;
    if (v == borderWidth_) return;
    borderWidth_ = v;
    Invalidate();
}

void TJvTransparentButton::SetFrameStyle(TFrameStyle v) {
    if (v == frameStyle_) return;
    frameStyle_ = v;
    Invalidate();
}

void TJvTransparentButton::SetTransparent(bool v) {
    if (v == transparent_) return;
    transparent_ = v;
    Invalidate();
}

void TJvTransparentButton::Click() {
    if (!Enabled()) return;
    if (groupIndex_ != 0) {
        // With allowAllUp_ a click flips the button. Without it a click on a button that is
        // already down leaves it down, so the user cannot empty the group.
        bool newDown = allowAllUp_ ? !down_ : true;
        // Only a click releases the group's other buttons; setting Down in code stays cheap on
        // forms with many thousands of buttons.
        if (TControlParent* form = Holder(); newDown && form) {
            // The whole form is searched for buttons with the same group index. They are released
            // through SetDown, which does not call their OnClick.
            for (int i = 0; i < form->ControlCount(); ++i) {
                auto* other = dynamic_cast<TJvTransparentButton*>(form->Controls(i));
                if (other && other != this && other->groupIndex_ == groupIndex_) other->SetDown(false);
            }
        }
        SetDown(newDown);
    }
    // The handler runs last and finds the whole group already settled.
    if (OnClick) OnClick(this);
}

void TJvTransparentButton::MouseDown(int, int) {
    if (!Enabled()) return;
    pressed_ = true;
    Invalidate();
}

void TJvTransparentButton::MouseUp(int x, int y) {
    // A release counts only after a press this button accepted. Letting go outside ends the
    // pressed look without a click.
    if (!pressed_) return;
    pressed_ = false;
    Invalidate();
    if (Inside(*this, x, y)) Click();
}

void TJvTransparentButton::Paint(HDC dc) {
    RECT r{0, 0, Width(), Height()};
    bool sunk = down_ || pressed_;
    COLORREF face = ColorToRGB(Color());
    if (sunk) face = Blend(face, RGB(0, 0, 0), 18);
    FillRectColor(dc, r, face);
    if (frameStyle_ == fsRegular && borderWidth_ > 0) {
        UseDCPenBrush(dc, RGB(64, 64, 64), face);
        // The hollow brush replaces the face brush so that Rectangle draws only the outline.
        SelectObject(dc, GetStockObject(NULL_BRUSH));
        Rectangle(dc, 0, 0, Width(), Height());
        RECT inner = r;
        InflateRect(&inner, -1, -1);
        Frame3D(dc, inner, ScaleValue(borderWidth_), !sunk);
    }
    RECT text = r;
    if (sunk) OffsetRect(&text, 1, 1);
    DrawCaption(dc, CaptionView(), text, DT_CENTER | DT_VCENTER, ColorToRGB(FontColor()), Enabled());
}

// ---- TJvDialButton ----

namespace {
constexpr double kDialStart = 225.0;  // Min at lower left ...
constexpr double kDialSweep = 270.0;  // ... turning clockwise to Max at lower right.
}  // namespace

TJvDialButton::TJvDialButton() : TControl(51, 51) {}

// Taking 64 bits lets callers add a step to the position without overflow at the ends of int; the
// clamp then makes the cast exact.
void TJvDialButton::MoveTo(int64_t v) {
    SetPosition(static_cast<int>(std::clamp<int64_t>(v, min_, max_)));
}

// The widest range, INT_MIN to INT_MAX, does not fit an int, hence 64 bits.
int64_t TJvDialButton::Span() const { return int64_t{max_} - min_; }

void TJvDialButton::SetPosition(int v) {
    if (v < min_) v = min_;
    if (v > max_) v = max_;
    // The comparison follows the clamping, so pushing further against an end raises no OnChange.
    if (v == position_) return;
    position_ = v;
    Invalidate();
    AccessChanged(acValue);
    if (OnChange) OnChange(this);
}

void TJvDialButton::SetMin(int v) {
    if (v == min_) return;
    min_ = v;
    // Max is pulled along to keep min_ <= max_, which std::clamp in MoveTo requires.
    if (max_ < min_) max_ = min_;
    Invalidate();
    // Passing the old position through the setter clamps it and reports any change. With 0..10 at
    // 5, SetMin(20) makes Max and the position 20 and calls OnChange.
    SetPosition(position_);
}

void TJvDialButton::SetMax(int v) {
    if (v == max_) return;
    max_ = v;
    if (min_ > max_) min_ = max_;
    Invalidate();
    SetPosition(position_);
}

void TJvDialButton::SetPointerShape(TDialPointerShape v) {
    if (v == pointerShape_) return;
    pointerShape_ = v;
    Invalidate();
}

void TJvDialButton::SetTickStyle(TDialTickStyle v) {
    if (v == tickStyle_) return;
    tickStyle_ = v;
    Invalidate();
}

void TJvDialButton::SetPointerColorOn(TColor v) {
    if (v == pointerColorOn_) return;
    pointerColorOn_ = v;
    Invalidate();
}

void TJvDialButton::SetPointerColorOff(TColor v) {
    if (v == pointerColorOff_) return;
    pointerColorOff_ = v;
    Invalidate();
}

void TJvDialButton::Paint(HDC dc) {
    const int w = Width(), h = Height();
    // Subtracting one puts the centre on a pixel when the size is odd: a width of 51 gives 25,
    // with 25 pixels on either side.
    const double cx = (w - 1) / 2.0, cy = (h - 1) / 2.0;
    const double outer = std::min(w, h) / 2.0 - 1;  // tick ends
    const double knob = outer - ScaleValue(6);      // knob radius
    auto at = [&](double fraction, double radius) {
        // Angles run counterclockwise from the right, so a growing fraction turns the pointer
        // clockwise: 0 gives 225 degrees, 0.5 gives 90, straight up, and 1 gives -45. Screen rows
        // grow downwards, so the sine is subtracted.
        double a = (kDialStart - kDialSweep * fraction) * kPi / 180;
        return POINT{static_cast<LONG>(std::lround(cx + radius * std::cos(a))),
                     static_cast<LONG>(std::lround(cy - radius * std::sin(a)))};
    };

    // The corners take the holder's colour because the dial's own Color is the face of the knob.
    COLORREF back = ColorToRGB(Holder() ? Holder()->Color() : clBtnFace);
    RECT all{0, 0, w, h};
    FillRectColor(dc, all, back);

    if (tickStyle_ != tsNone) {
        // Eleven ticks mark the tenths of the sweep, whatever the range of values.
        for (int i = 0; i <= 10; ++i) {
            POINT p = at(i / 10.0, knob + ScaleValue(2)), q = at(i / 10.0, outer);
            Line(dc, p.x, p.y, q.x, q.y, RGB(48, 48, 48));
        }
    }

    COLORREF face = ColorToRGB(Color());
    int l = static_cast<int>(std::lround(cx - knob)), t = static_cast<int>(std::lround(cy - knob));
    // Ellipse leaves out its right and bottom edges, so one is added to keep the knob centred.
    int r = static_cast<int>(std::lround(cx + knob)) + 1, b = static_cast<int>(std::lround(cy + knob)) + 1;
    UseDCPenBrush(dc, RGB(48, 48, 48), face);
    Ellipse(dc, l, t, r, b);
    // Raised rim: light arc on the upper left, shade on the lower right.
    SelectObject(dc, GetStockObject(DC_PEN));
    SetDCPenColor(dc, Blend(face, RGB(255, 255, 255), 75));
    // Arc runs counterclockwise by default, here from the upper right corner over the top to the
    // lower left. The second call swaps the two points and draws the other half.
    Arc(dc, l + 1, t + 1, r - 1, b - 1, r, t, l, b);
    SetDCPenColor(dc, Blend(face, RGB(0, 0, 0), 40));
    Arc(dc, l + 1, t + 1, r - 1, b - 1, l, b, r, t);

    // An empty range points at Min instead of dividing by zero. The difference is taken in 64 bits
    // because it can exceed int.
    double f = max_ > min_ ? double(int64_t{position_} - min_) / double(Span()) : 0.0;
    COLORREF pointer = ColorToRGB(Enabled() ? pointerColorOn_ : pointerColorOff_);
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
            double tipR = knob - ScaleValue(2), baseR = knob * 0.35, half = knob * 0.28;
            // The tip lies on the pointer's direction, and the base corners are shifted by half to
            // either side of it. Pointing straight up, with cosine 0 and sine 1, they are (cx -
            // half, cy - baseR) and (cx + half, cy - baseR).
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
            Ellipse(dc, p.x - r, p.y - r, p.x + r + 1, p.y + r + 1);
            break;
        }
    }
    if (Focused()) {
        // DrawFocusRect combines its dotted pattern with the pixels by XOR. Black and white are
        // set so that colours left over from the painting above do not affect it.
        SetTextColor(dc, RGB(0, 0, 0));
        SetBkColor(dc, RGB(255, 255, 255));
        DrawFocusRect(dc, &all);
    }
}

void TJvDialButton::TurnTo(int x, int y) {
    double dx = x - (Width() - 1) / 2.0, dy = (Height() - 1) / 2.0 - y;
    // The exact centre has no direction, so the position stays.
    if (dx == 0 && dy == 0) return;
    double angle = std::atan2(dy, dx) * 180 / kPi;
    // This is the clockwise angle from Min, and the added 720 keeps the operand of fmod positive.
    // Straight up, at 90 degrees, 855 leaves 135, which is half the sweep.
    double t = std::fmod(kDialStart - angle + 720.0, 360.0);
    double f;
    // Angles over 270 fall in the gap below the dial, which is split at 315, straight down.
    // Anything before that goes to Max, the rest to Min.
    if (t <= kDialSweep)
        f = t / kDialSweep;
    else  // the gap at the bottom: the nearer end
        f = t < kDialSweep + (360 - kDialSweep) / 2 ? 1.0 : 0.0;
    MoveTo(min_ + std::llround(f * double(Span())));
}

void TJvDialButton::MouseDown(int x, int y) {
    if (Enabled()) TurnTo(x, y);
}

void TJvDialButton::MouseMove(int x, int y, bool buttonDown) {
    if (buttonDown && Enabled()) TurnTo(x, y);
}

bool TJvDialButton::MouseWheel(int delta) {
    // Finer wheels send less than WHEEL_DELTA at a time, which the division turns into 0; such a
    // turn still moves one step. A delta of 240 moves two.
    int notches = delta / WHEEL_DELTA;
    if (notches == 0) notches = delta > 0 ? 1 : -1;
    MoveTo(int64_t{position_} + notches);
    return true;
}

bool TJvDialButton::KeyDown(UINT vk) {
    // A page is a tenth of the range but at least 1, so the page keys still move a dial with a
    // range of 0..5.
    const int64_t page = std::max<int64_t>(Span() / 10, 1);
    switch (vk) {
        case VK_UP:
        case VK_RIGHT: MoveTo(int64_t{position_} + 1); return true;
        case VK_DOWN:
        case VK_LEFT: MoveTo(int64_t{position_} - 1); return true;
        case VK_PRIOR: MoveTo(position_ + page); return true;
        case VK_NEXT: MoveTo(position_ - page); return true;
        case VK_HOME: SetPosition(min_); return true;
        case VK_END: SetPosition(max_); return true;
        default: return false;
    }
}

// ---- Seven-segment display ----

namespace {

// Point and comma both count whatever the locale, besides the locale's own separator.
bool IsSeparator(wchar_t c) { return c == L'.' || c == L',' || c == DecimalSeparator(); }

// Segments a..g as bits 0..6.
int SegmentsOf(wchar_t c) {
    static const int digits[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    if (c >= L'0' && c <= L'9') return digits[c - L'0'];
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
        // A character without a pattern leaves the digit dark. That includes capital O, R and U,
        // which have only a small form here.
        default: return 0;
    }
}

// A hexagonal segment between two points on one line, 2 * h pixels thick.
void Segment(HDC dc, int x1, int y1, int x2, int y2, int h) {
    POINT p[6];
    // Ends on one row make a horizontal segment; anything else is taken as vertical, so slanted
    // lines are not supported.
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
    // The order must match the bits of SegmentsOf, since bit i lights entry i. Each end is pulled
    // in by one design pixel to leave gaps between the segments.
    const Seg seg[7] = {
        {L + one, T, R - one, T},  // a
        {R, T + one, R, M - one},  // b
        {R, M + one, R, B - one},  // c
        {L + one, B, R - one, B},  // d
        {L, M + one, L, B - one},  // e
        {L, T + one, L, M - one},  // f
        {L + one, M, R - one, M},  // g
    };
    // Dark segments are painted too, in the unlit colour.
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

void TJv7SegmentedLEDDigit::SetText(const std::wstring& v) {
    if (text_.View() == v) return;
    text_.Assign(v);
    display_.DigitsChanged();
    display_.AccessChanged(acValue);
}

void TJv7SegmentedLEDDigit::SetUseDP(bool v) {
    if (v == useDP_) return;
    useDP_ = v;
    display_.DigitsChanged();
}

TJv7SegmentedLEDDigit* TJvSegmentedLEDDigits::Add() {
    auto digit = std::make_unique<TJv7SegmentedLEDDigit>(display_);
    TJv7SegmentedLEDDigit* added = digit.get();
    // The first digit is held on its own and the vector takes the later ones, so digit i is found
    // at rest_[i - 1]. The collection keeps ownership; the caller gets a plain pointer.
    if (first_)
        rest_.push_back(std::move(digit));
    else
        first_ = std::move(digit);
    display_.DigitsChanged();
    return added;
}

TJv7SegmentedLEDDigit* TJvSegmentedLEDDigits::operator[](int i) const {
    if (i == 0 && first_) return first_.get();
    // Reached with 0 only when there are no digits. Negative indexes end here as well, and at()
    // throws the same exception type for those too large.
    if (i < 1) throw std::out_of_range("no such digit");
    return rest_.at(static_cast<size_t>(i) - 1).get();
}

TJvSegmentedLEDDisplay::TJvSegmentedLEDDisplay() : TControl(0, 30) {}

void TJvSegmentedLEDDisplay::DigitsChanged() {
    // Sized at 96 per inch and scaled by its edges, as the form scales every control.
    const RECT d = DesignBounds();
    // Scaling the edges rounds as the form does: design edges 3 and 33 at 120 per inch become 4
    // and 41, a width of 37, whereas scaling 30 alone would give 38.
    SetBounds(Left(), Top(), ScaleValue(d.left + digits_.Count() * DigitWidth()) - ScaleValue(d.left),
              ScaleValue(d.top + DigitHeight()) - ScaleValue(d.top));
    // SetBounds repaints nothing when the size stays the same, as when only a digit's text
    // changed.
    Invalidate();
}

std::wstring TJvSegmentedLEDDisplay::Text() const {
    std::wstring s;
    for (int i = 0; i < digits_.Count(); ++i) s += digits_[i]->Text();
    return s;
}

void TJvSegmentedLEDDisplay::SetText(const std::wstring& v) {
    // One digit per character; a separator joins the digit before it (or stands alone).
    std::vector<std::wstring> parts;
    // "12.5" splits into "1", "2." and "5". A leading separator or the second of two in a row gets
    // a digit of its own, so "1.." gives "1." and ".".
    for (wchar_t c : v) {
        if (IsSeparator(c) && !parts.empty() && !parts.back().empty() && !IsSeparator(parts.back().back()))
            parts.back() += c;
        else
            parts.emplace_back(1, c);
    }
    // Filling starts at the left: digits beyond the text are emptied, and text beyond the last
    // digit is dropped.
    for (int i = 0; i < digits_.Count(); ++i)
        digits_[i]->SetText(i < static_cast<int>(parts.size()) ? parts[i] : std::wstring());
}

void TJvSegmentedLEDDisplay::SetSegmentLitColor(TColor v) {
    if (v == litColor_) return;
    litColor_ = v;
    Invalidate();
}

void TJvSegmentedLEDDisplay::SetSegmentUnlitColor(TColor v) {
    if (v == unlitColor_) return;
    unlitColor_ = v;
    Invalidate();
}

void TJvSegmentedLEDDisplay::Paint(HDC dc) {
    RECT all{0, 0, Width(), Height()};
    FillRectColor(dc, all, ColorToRGB(Color()));
    COLORREF lit = ColorToRGB(litColor_), unlit = ColorToRGB(unlitColor_);
    for (int i = 0; i < digits_.Count(); ++i) {
        const auto* d = digits_[i];
        const std::wstring t = d->Text();
        int segments = 0;
        bool point = false;
        if (!t.empty()) {
            // A trailing separator lights the point only if the digit has UseDP. When it is the
            // whole text, the segments stay dark.
            if (IsSeparator(t.back())) {
                point = d->UseDP();
                if (t.size() > 1) segments = SegmentsOf(t[0]);
            } else {
                segments = SegmentsOf(t[0]);
            }
        }
        // Each cell's offset is scaled from its design position, so rounding errors do not add up
        // along the row.
        PaintDigit(dc, ScaleValue(i * DigitWidth()), segments, point, lit, unlit,
                   [this](int v) { return ScaleValue(v); });
    }
}

// ---- TJvProgressBar ----

TJvProgressBar::TJvProgressBar() : TControl(150, SystemMetricAt96(SM_CYVSCROLL)) {}

void TJvProgressBar::SetPosition(int v) {
    if (v < min_) v = min_;
    if (v > max_) v = max_;
    if (v == position_) return;
    position_ = v;
    Invalidate();
    AccessChanged(acValue);
}

void TJvProgressBar::SetMin(int v) {
    if (v == min_) return;
    min_ = v;
    if (max_ < min_) max_ = min_;
    if (position_ < min_) position_ = min_;
    Invalidate();
}

void TJvProgressBar::SetMax(int v) {
    if (v == max_) return;
    max_ = v;
    if (min_ > max_) min_ = max_;
    if (position_ > max_) position_ = max_;
    Invalidate();
}

void TJvProgressBar::SetOrientation(TProgressBarOrientation v) {
    if (v == orientation_) return;
    orientation_ = v;
    Invalidate();
}

void TJvProgressBar::SetBarColor(TColor v) {
    if (v == barColor_) return;
    barColor_ = v;
    Invalidate();
}

void TJvProgressBar::SetBackgroundColor(TColor v) {
    if (v == backgroundColor_) return;
    backgroundColor_ = v;
    Invalidate();
}

void TJvProgressBar::SetState(TProgressBarState v) {
    if (v == state_) return;
    state_ = v;
    Invalidate();
    AccessChanged(acState);
}

void TJvProgressBar::Paint(HDC dc) {
    RECT all{0, 0, Width(), Height()};
    RECT inner{1, 1, Width() - 1, Height() - 1};
    Frame3D(dc, all, 1, false);
    FillRectColor(dc, inner, ColorToRGB(backgroundColor_));
    // The error and paused states override the bar's own colour.
    TColor bar = state_ == pbsError ? TColor{0x0000FF} : state_ == pbsPaused ? TColor{0x00FFFF} : barColor_;
    bool horizontal = orientation_ == pbHorizontal;
    long long length = horizontal ? inner.right - inner.left : inner.bottom - inner.top;
    // An empty range would divide by zero below, so only the frame and background are drawn.
    if (length <= 0 || max_ <= min_) return;
    // The product is taken in 64 bits and truncated. With 148 pixels inside and a range of 0..100,
    // position 50 fills 74 and 99 fills 146; only Max fills the bar.
    int filled = static_cast<int>(length * (static_cast<long long>(position_) - min_) /
                                  (static_cast<long long>(max_) - min_));
    // A horizontal bar grows from the left and a vertical one from the bottom.
    RECT r = inner;
    if (horizontal)
        r.right = r.left + filled;
    else
        r.top = r.bottom - filled;
    if (filled > 0) FillRectColor(dc, r, ColorToRGB(bar));
}

// ---- TCheckBox ----

TCheckBox::TCheckBox() : TControl(97, 17) {}

void TCheckBox::SetChecked(bool v) {
    if (v == checked_) return;
    checked_ = v;
    Invalidate();
    AccessChanged(acState);
    // This fires for each change of the mark, also one made in code, unlike a button's SetDown.
    if (OnClick) OnClick(this);
}

void TCheckBox::Toggle() {
    // A disabled box ignores the user, while SetChecked still works from code.
    if (Enabled()) SetChecked(!checked_);
}

void TCheckBox::MouseDown(int, int) {
    if (!Enabled()) return;
    pressed_ = true;
    Invalidate();
}

void TCheckBox::MouseUp(int x, int y) {
    if (!pressed_) return;
    pressed_ = false;
    Invalidate();
    if (Inside(*this, x, y)) Toggle();
}

bool TCheckBox::KeyDown(UINT vk) {
    // False tells the caller that the key was not used here.
    if (vk != VK_SPACE || !Enabled()) return false;
    Toggle();
    return true;
}

void TCheckBox::Paint(HDC dc) {
    RECT all{0, 0, Width(), Height()};
    FillRectColor(dc, all, ColorToRGB(Color()));
    const int size = ScaleValue(13);
    // The box is centred vertically: 13 pixels in a height of 17 leave 2 above and 2 below.
    RECT box{0, (Height() - size) / 2, size, (Height() - size) / 2 + size};
    FillRectColor(dc, box, Enabled() && !pressed_ ? GetSysColor(COLOR_WINDOW) : GetSysColor(COLOR_BTNFACE));
    DrawEdge(dc, &box, EDGE_SUNKEN, BF_RECT);
    if (checked_) {
        COLORREF mark = Enabled() ? GetSysColor(COLOR_WINDOWTEXT) : GetSysColor(COLOR_GRAYTEXT);
        // A tick, three design pixels thick: down from (3,5) to (5,7), then up to (10,2).
        auto s = [this](int v) { return ScaleValue(v); };
        // The thickness comes from one-pixel strokes stacked downwards, and LineTo continues from
        // where Line stopped.
        for (int i = 0; i < s(3); ++i) {
            Line(dc, box.left + s(3), box.top + s(5) + i, box.left + s(5), box.top + s(7) + i, mark);
            LineTo(dc, box.left + s(10), box.top + s(2) + i);
        }
    }
    RECT text{size + ScaleValue(4), 0, Width(), Height()};
    DrawCaption(dc, CaptionView(), text, DT_LEFT | DT_VCENTER, ColorToRGB(FontColor()), Enabled());
    if (const std::wstring_view caption = CaptionView(); Focused() && !caption.empty()) {
        // DT_CALCRECT only measures, so the focus frame can hug the text; its right side is held
        // to the control's width.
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

// ---- TLabel ----

TLabel::TLabel() : TControl(65, 17) {}

void TLabel::SetCaption(const std::wstring& v) {
    // The caption must be stored first, because AutoSize measures the stored one.
    TControl::SetCaption(v);
    AutoSize();
}

void TLabel::ParentChanged() { AutoSize(); }

void TLabel::AutoSize() {
    // Measuring needs the holder, so a caption set earlier is sized when ParentChanged runs. An
    // empty caption keeps the last size.
    if (!Holder() || CaptionView().empty()) return;
    SIZE s = Holder()->TextExtent(CaptionView());
    SetBounds(Left(), Top(), s.cx, s.cy);
}

void TLabel::Paint(HDC dc) {
    RECT all{0, 0, Width(), Height()};
    FillRectColor(dc, all, ColorToRGB(Color()));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ColorToRGB(FontColor()));
    if (!Enabled()) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    const std::wstring_view caption = CaptionView();
    TextOutW(dc, 0, 0, caption.data(), static_cast<int>(caption.size()));
}

}  // namespace platform

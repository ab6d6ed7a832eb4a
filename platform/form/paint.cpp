// The form's paint: stale controls brought up to date, then drawn into the back buffer and copied
// in one blit; only the rectangles of changed controls are repainted.
#include "platform/form/form.h"

#include <algorithm>

#include "platform/form/back_buffer.h"

namespace platform {

namespace {

// Paints a control with its origin at (x, y) of `dc` (a buffer `width` wide), clipped to its own
// rectangle.
void PaintAt(TControl& c, HDC dc, int x, int y, int width) {
    const DWORD layout = GetLayout(dc);
    const int saved = SaveDC(dc);
    if ((layout & LAYOUT_RTL) && c.KeepsOrientation()) {
        // Unmirrored, where the mirrored layout puts it: a digit seen in a mirror is another digit.
        SetLayout(dc, 0);
        x = width - x - c.Width();
    }
    SetViewportOrgEx(dc, x, y, nullptr);
    IntersectClipRect(dc, 0, 0, c.Width(), c.Height());
    c.Paint(dc);
    RestoreDC(dc, saved);
    if (GetLayout(dc) != layout) SetLayout(dc, layout);
}

}  // namespace

HDC TForm::BufferFor(int w, int h) {
    if (!buffer_ || buffer_->Width() < w || buffer_->Height() < h) {
        const int bw = std::max({w, clientW_, buffer_ ? buffer_->Width() : 0});
        const int bh = std::max({h, clientH_, buffer_ ? buffer_->Height() : 0});
        buffer_.reset();
        buffer_ = std::make_unique<TBackBuffer>(bw, bh, font_);
        if (!buffer_->Usable()) {
            buffer_.reset();
            return nullptr;
        }
    }
    HDC dc = buffer_->DC();
    // A mirrored form draws mirrored, its buffer too, so that the copy to the window keeps every
    // glyph the right way round.
    SetLayout(dc, mirrored_ ? LAYOUT_RTL : 0);
    SetTextAlign(dc, rightToLeftReading_ ? TA_RTLREADING : 0);
    RECT all{0, 0, w, h};
    SetBkColor(dc, PartColor(TPart::Back, ColorToRGB(color_)));
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &all, nullptr, 0, nullptr);
    SetBkMode(dc, TRANSPARENT);
    return dc;
}

void TForm::DropBuffer() { buffer_.reset(); }

void TForm::BringUpToDateIn(const RECT& area) {
    const long long top = static_cast<long long>(area.top) + vertScrollBar_.Position();
    const long long bottom = static_cast<long long>(area.bottom) + vertScrollBar_.Position();
    std::vector<uint32_t> hits;
    Candidates(top, bottom, hits);
    std::vector<TControl*> stale;
    for (uint32_t i : hits) {
        TControl* c = At(i);
        if (!c->Stale()) continue;
        if (c->left_ >= area.right || c->left_ + c->width_ <= area.left) continue;
        if (c->top_ >= bottom || c->top_ + c->height_ <= top) continue;
        stale.push_back(c);
    }
    // Collected first: bringing a control up to date may move it in the index.
    for (TControl* c : stale) BringUpToDate(*c);
}

void TForm::PaintArea(HDC target, const RECT& area, int x, int y) {
    const int w = area.right - area.left, h = area.bottom - area.top;
    if (w <= 0 || h <= 0) return;
    BringUpToDateIn(area);
    HDC buffer = BufferFor(w, h);
    if (!buffer) return;
    const long long top = static_cast<long long>(area.top) + vertScrollBar_.Position();
    const long long bottom = static_cast<long long>(area.bottom) + vertScrollBar_.Position();
    std::vector<uint32_t> hits;
    Candidates(top, bottom, hits);
    for (uint32_t i : hits) {
        TControl* c = At(i);
        if (c->width_ <= 0 || c->height_ <= 0) continue;
        if (c->left_ >= area.right || c->left_ + c->width_ <= area.left) continue;
        if (c->top_ >= bottom || c->top_ + c->height_ <= top) continue;
        PaintAt(*c, buffer, c->left_ - area.left, static_cast<int>(c->top_ - top), buffer_->Width());
    }
    CopyBuffer(target, x, y, w, h);
}

// The buffer's area [0, w) x [0, h) to (x, y) of `target`. A mirrored buffer holds it at its
// right end: a mirrored target (the window) takes it through the same mirror, any other (a
// picture) gets it as the screen shows it.
void TForm::CopyBuffer(HDC target, int x, int y, int w, int h) {
    HDC buffer = buffer_->DC();
    if (!mirrored_ || (GetLayout(target) & LAYOUT_RTL)) {
        BitBlt(target, x, y, w, h, buffer, 0, 0, SRCCOPY);
        return;
    }
    SetLayout(buffer, 0);
    BitBlt(target, x, y, w, h, buffer, buffer_->Width() - w, 0, SRCCOPY);
    SetLayout(buffer, LAYOUT_RTL);
}

void TForm::PaintClient(HDC dc, int x, int y) {
    RECT client{};
    if (hwnd_) GetClientRect(hwnd_, &client);
    PaintArea(dc, client, x, y);
}

void TForm::PaintControl(TControl& control, HDC dc, int x, int y) {
    BringUpToDate(control);
    if (control.width_ <= 0 || control.height_ <= 0) return;
    HDC buffer = BufferFor(control.width_, control.height_);
    if (!buffer) return;
    PaintAt(control, buffer, 0, 0, buffer_->Width());
    CopyBuffer(dc, x, y, control.width_, control.height_);
}

LRESULT TForm::WmPaint() {
    const HWND hwnd = hwnd_;
    // Before BeginPaint, so that what a stale control changes joins this paint.
    RECT update;
    if (GetUpdateRect(hwnd, &update, FALSE)) BringUpToDateIn(update);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    PaintArea(dc, ps.rcPaint, ps.rcPaint.left, ps.rcPaint.top);
    EndPaint(hwnd, &ps);
    return 0;
}

void TForm::InvalidateContent(const RECT& r) {
    // A hidden window is painted whole when shown; skipping it keeps building big forms cheap.
    if (!hwnd_ || !shown_) return;
    RECT onScreen = r;
    OffsetRect(&onScreen, 0, -vertScrollBar_.Position());
    RECT client{0, 0, clientW_, clientH_}, hit;
    if (IntersectRect(&hit, &onScreen, &client)) InvalidateRect(hwnd_, &hit, FALSE);
}

}  // namespace platform

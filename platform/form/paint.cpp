#include "platform/form/form.h"

#include <algorithm>

#include "platform/form/back_buffer.h"

namespace platform {

namespace {

// Paints a control with its origin at (x, y) of `dc`, clipped to its own rectangle.
void PaintAt(TControl& c, HDC dc, int x, int y) {
    const int saved = SaveDC(dc);
    SetViewportOrgEx(dc, x, y, nullptr);
    IntersectClipRect(dc, 0, 0, c.Width(), c.Height());
    c.Paint(dc);
    RestoreDC(dc, saved);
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
    RECT all{0, 0, w, h};
    SetBkColor(dc, ColorToRGB(color_));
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
        // What comes into view is built here (its record covers it).
        if (!Meets(i, top, bottom, area.left, area.right)) continue;
        TControl* c = At(i);
        if (!c || !c->Stale()) continue;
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
        TControl* c = Entry(i).control.get();
        if (!c || c->width_ <= 0 || c->height_ <= 0) continue;
        if (c->left_ >= area.right || c->left_ + c->width_ <= area.left) continue;
        if (c->top_ >= bottom || c->top_ + c->height_ <= top) continue;
        PaintAt(*c, buffer, c->left_ - area.left, static_cast<int>(c->top_ - top));
    }
    BitBlt(target, x, y, w, h, buffer, 0, 0, SRCCOPY);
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
    PaintAt(control, buffer, 0, 0);
    BitBlt(dc, x, y, control.width_, control.height_, buffer, 0, 0, SRCCOPY);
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

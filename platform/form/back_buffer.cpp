#include "platform/form/back_buffer.h"

#include <cstdlib>

#include "platform/module/entry.h"

namespace platform {

namespace {

// Beyond this many marks a new one joins the mark it grows least: a few more rectangles cost
// less than redrawing every control between them (a screenful of changing values is about
// sixty marks: each control and its label).
constexpr size_t kMostMarks = 64;

long long Area(const RECT& r) {
    return static_cast<long long>(r.right - r.left) * (r.bottom - r.top);
}

}  // namespace

TBackBuffer::TBackBuffer(int width, int height, HFONT font)
    : w_(width), h_(height), dc_(CreateCompatibleDC(nullptr)) {
    void* bits = nullptr;
    bitmap_ = CreateTopDownDib(dc_, w_, h_, &bits);
    oldBitmap_ = SelectObject(dc_, bitmap_);
    oldFont_ = SelectObject(dc_, font ? font : GetStockObject(DEFAULT_GUI_FONT));
}

// The old objects go back first, because a bitmap still selected into a DC cannot be deleted. The
// font is not deleted here; it stays its owner's.
TBackBuffer::~TBackBuffer() {
    SelectObject(dc_, oldFont_);
    SelectObject(dc_, oldBitmap_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
}

void TBackBuffer::MarkDirty(const RECT& r) {
    if (allDirty_ || IsRectEmpty(&r)) return;
    for (RECT& d : dirty_) {
        RECT both;
        if (UnionRect(&both, &d, &r) && EqualRect(&both, &d)) return;  // already covered
    }
    if (dirty_.size() < kMostMarks) {
        dirty_.push_back(r);
        return;
    }
    RECT* nearest = nullptr;
    long long least = 0;
    for (RECT& d : dirty_) {
        RECT both;
        UnionRect(&both, &d, &r);
        const long long growth = Area(both) - Area(d);
        if (!nearest || growth < least) nearest = &d, least = growth;
    }
    UnionRect(nearest, nearest, &r);
}

std::vector<RECT> TBackBuffer::TakeDirty(const RECT& page) {
    std::vector<RECT> out;
    if (allDirty_) {
        out.push_back(page);
    } else {
        for (const RECT& d : dirty_) {
            RECT r;
            if (IntersectRect(&r, &d, &page)) out.push_back(r);
        }
    }
    allDirty_ = false;
    dirty_.clear();
    return out;
}

void TBackBuffer::Scroll(int dy, const RECT& page) {
    const int h = page.bottom - page.top, w = page.right - page.left;
    if (std::abs(dy) >= h) {
        allDirty_ = true;
        return;
    }
    // One surface: the copy handles the overlap.
    if (dy > 0)
        BitBlt(dc_, page.left, page.top + dy, w, h - dy, dc_, page.left, page.top, SRCCOPY);
    else if (dy < 0)
        BitBlt(dc_, page.left, page.top, w, h + dy, dc_, page.left, page.top - dy, SRCCOPY);
    // Old marks travel with their pixels before the strip, already in new coordinates, is added.
    // On a page 0..100 with dy 20, a mark at 10..30 becomes 30..50 and 0..20 is marked.
    for (RECT& d : dirty_) OffsetRect(&d, 0, dy);
    MarkDirty(dy > 0 ? RECT{page.left, page.top, page.right, page.top + dy}
                     : RECT{page.left, page.bottom + dy, page.right, page.bottom});
}

}  // namespace platform

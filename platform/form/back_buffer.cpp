#include "platform/form/back_buffer.h"

#include <cstdlib>

#include "platform/module/entry.h"

namespace platform {

namespace {

// Beyond this many marks a paint redraws their bounding box: a few large rectangles cost less
// than many small clips.
constexpr size_t kMostMarks = 16;

}  // namespace

TBackBuffer::TBackBuffer(int width, int height, HFONT font)
    : w_(width), h_(height), dc_(CreateCompatibleDC(nullptr)) {
    void* bits = nullptr;
    bitmap_ = CreateTopDownDib(dc_, w_, h_, &bits);
    oldBitmap_ = SelectObject(dc_, bitmap_);
    oldFont_ = SelectObject(dc_, font ? font : GetStockObject(DEFAULT_GUI_FONT));
}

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
    if (dirty_.size() == kMostMarks) {
        RECT box = r;
        for (const RECT& d : dirty_) UnionRect(&box, &box, &d);
        dirty_.assign(1, box);
        return;
    }
    dirty_.push_back(r);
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
    for (RECT& d : dirty_) OffsetRect(&d, 0, dy);
    MarkDirty(dy > 0 ? RECT{page.left, page.top, page.right, page.top + dy}
                     : RECT{page.left, page.bottom + dy, page.right, page.bottom});
}

}  // namespace platform

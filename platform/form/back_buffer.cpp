#include "platform/form/back_buffer.h"

#include "platform/entry.h"

namespace platform {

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

}  // namespace platform

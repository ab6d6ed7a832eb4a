/*
 * Keeps a text either inline or in one heap block it owns, going by the last unit to tell which.
 * No terminator is stored, so a reader must go by the view's length.
 */
#include "platform/controls/short_text.h"

#include <cstring>
#include <stdexcept>

namespace platform {

TShortText::~TShortText() { delete[] Heap(); }

wchar_t* TShortText::Heap() const {
    if (units_[kInline] != kOnHeap) return nullptr;
    wchar_t* heap;
    std::memcpy(&heap, units_, sizeof heap);
    return heap;
}

std::wstring_view TShortText::View() const {
    if (wchar_t* heap = Heap()) {
        uint32_t size;
        std::memcpy(&size, units_ + 4, sizeof size);
        return {heap, size};
    }
    return {units_, units_[kInline]};
}

void TShortText::Assign(std::wstring_view v) {
    if (v.size() > UINT32_MAX) throw std::length_error("text too long");
    wchar_t* heap = nullptr;
    if (v.size() > kInline) {
        // Allocated before the old block is freed, so that a failed allocation leaves the old text
        // whole.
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
        // This also overwrites kOnHeap, so that a freed block's address is not read again.
        units_[kInline] = static_cast<wchar_t>(v.size());
    }
}

}  // namespace platform

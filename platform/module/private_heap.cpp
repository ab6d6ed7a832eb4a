#include "platform/module/private_heap.h"

#include <new>

namespace platform {

TPrivateHeap::TPrivateHeap() : heap_(HeapCreate(0, 0, 0)) {}

TPrivateHeap::~TPrivateHeap() {
    if (heap_) HeapDestroy(heap_);
}

void* TPrivateHeap::do_allocate(size_t bytes, size_t alignment) {
    // The system's blocks are aligned to 16 bytes; nothing here asks more.
    if (!heap_ || alignment > MEMORY_ALLOCATION_ALIGNMENT) throw std::bad_alloc();
    void* p = HeapAlloc(heap_, 0, bytes ? bytes : 1);
    if (!p) throw std::bad_alloc();
    return p;
}

void TPrivateHeap::do_deallocate(void* p, size_t, size_t) {
    if (p) HeapFree(heap_, 0, p);
}

}  // namespace platform

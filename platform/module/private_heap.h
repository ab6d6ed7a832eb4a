// A heap of one owner's own: what is allocated from it goes back to the system whole when the
// heap is destroyed, however the allocations were interleaved. For what a panel allocates in many
// small pieces and gives back all at once (its history, its controls).
#pragma once

#include <windows.h>

#include <memory_resource>

namespace platform {

// Any thread (the system's heap is serialized); destroyed by its owner once nothing is allocated
// from it any more.
class TPrivateHeap final : public std::pmr::memory_resource {
public:
    TPrivateHeap();
    ~TPrivateHeap() override;
    TPrivateHeap(const TPrivateHeap&) = delete;
    TPrivateHeap& operator=(const TPrivateHeap&) = delete;

private:
    // Throws std::bad_alloc where the system has no room (or no heap could be made).
    void* do_allocate(size_t bytes, size_t alignment) override;
    void do_deallocate(void* p, size_t bytes, size_t alignment) override;
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }

    HANDLE heap_;
};

}  // namespace platform

// A dynamic array owned by this library, laid out as the host's arrays are (16-byte header with
// reference count and element count, then the elements), so that a TableRef reaches it the same
// way as a host table.
#pragma once

#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "boundary/host_records.h"

namespace varnodelt {

template <class T>
class OwnDynArray {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    OwnDynArray() = default;
    ~OwnDynArray() { Clear(); }
    OwnDynArray(const OwnDynArray&) = delete;
    OwnDynArray& operator=(const OwnDynArray&) = delete;

    // The variable that holds element 0 (nullptr when empty).
    T** Variable() { return &first_; }
    int64_t Length() const { return DynArrayLength(first_); }

    // New elements are all zeros; existing ones keep their contents.
    void SetLength(int64_t n) {
        if (n <= 0) {
            Clear();
            return;
        }
        const int64_t old = Length();
        auto* block = static_cast<char*>(std::calloc(1, sizeof(DynArrayHeader) + n * sizeof(T)));
        if (block == nullptr) throw std::bad_alloc();
        T* first = static_cast<T*>(StartDynArray(block, n));
        if (old > 0) std::memcpy(first, first_, (old < n ? old : n) * sizeof(T));
        Clear();
        first_ = first;
    }

    void Clear() {
        if (first_ != nullptr) std::free(reinterpret_cast<char*>(first_) - sizeof(DynArrayHeader));
        first_ = nullptr;
    }

private:
    T* first_ = nullptr;
};

}  // namespace varnodelt

// A host's dynamic array: the variable holds the address of element 0 (nullptr when empty);
// the 16 bytes before it hold the reference count (at -12) and the element count (at -8).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "boundary/host_records.h"

namespace demohost {

template <class T>
class HostArray {
    static_assert(alignof(T) <= alignof(uint64_t));

public:
    explicit HostArray(size_t n = 0) { Reset(n); }
    HostArray(const HostArray&) = delete;
    HostArray& operator=(const HostArray&) = delete;

    // Replaces the array by n zeroed elements.
    void Reset(size_t n) {
        storage_.assign((16 + n * sizeof(T) + 7) / 8, 0);
        auto* header = reinterpret_cast<varnodelt::DynArrayHeader*>(storage_.data());
        header->RefCount = 1;
        header->Length = static_cast<int64_t>(n);
        var_ = n ? reinterpret_cast<T*>(reinterpret_cast<char*>(storage_.data()) + 16) : nullptr;
    }

    T** Ref() { return &var_; }  // what the host hands to a library
    size_t Length() const { return static_cast<size_t>(varnodelt::DynArrayLength(var_)); }
    T& operator[](size_t i) { return var_[i]; }
    const T& operator[](size_t i) const { return var_[i]; }

private:
    std::vector<uint64_t> storage_;  // 8-byte aligned, so are the elements after the header
    T* var_ = nullptr;
};

}  // namespace demohost

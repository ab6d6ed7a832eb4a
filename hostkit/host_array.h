// A host's dynamic array, laid out as a host lays it out: the variable holds element 0's address
// (nullptr when empty), the 16 bytes before it the header. Resize and Replace move it to a new
// block, as a host's reallocation does; the old block stays allocated, filled with 0xEE, so that
// a stale write shows and a stale read is harmless.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "boundary/host_records.h"

namespace hostkit {

template <class T>
class HostArray {
    static_assert(alignof(T) <= alignof(std::max_align_t));

public:
    explicit HostArray(size_t n = 0) { Allocate(n, nullptr, 0); }
    HostArray(const HostArray&) = delete;
    HostArray& operator=(const HostArray&) = delete;

    T** Ref() { return &var_; }  // what the host hands to a library
    T* Var() const { return var_; }
    size_t Length() const { return static_cast<size_t>(varnodelt::DynArrayLength(var_)); }
    int32_t RefCount() const { return Header()->RefCount; }
    T& operator[](size_t i) { return var_[i]; }
    const T& operator[](size_t i) const { return var_[i]; }

    // Keeps the first min(n, Length) elements; new ones are zeros.
    void Resize(size_t n) { Allocate(n, var_, std::min(n, Length())); }
    // A new table with n zeroed elements in place of the old one.
    void Replace(size_t n) { Allocate(n, nullptr, 0); }
    void SetNil() {
        Retire();
        var_ = nullptr;
    }
    // The retired blocks, for tests that look for stale writes.
    bool RetiredUntouched() const {
        for (const auto& b : retired_)
            for (size_t k = kHeader; k < b.size(); ++k)
                if (b[k] != 0xEE) return false;
        return true;
    }

private:
    static constexpr size_t kHeader = sizeof(varnodelt::DynArrayHeader);

    const varnodelt::DynArrayHeader* Header() const {
        return reinterpret_cast<const varnodelt::DynArrayHeader*>(reinterpret_cast<const char*>(var_) - kHeader);
    }
    void Retire() {
        if (current_.empty()) return;
        std::memset(current_.data() + kHeader, 0xEE, current_.size() - kHeader);
        retired_.push_back(std::move(current_));
        current_.clear();
    }
    void Allocate(size_t n, const T* from, size_t keep) {
        if (n == 0) {
            // A host's empty array is nil, not a block of length 0.
            Retire();
            var_ = nullptr;
            return;
        }
        std::vector<unsigned char> block(kHeader + n * sizeof(T) + 16, 0);
        T* first = static_cast<T*>(varnodelt::StartDynArray(block.data(), static_cast<int64_t>(n)));
        if (keep) std::memcpy(first, from, keep * sizeof(T));
        Retire();
        current_ = std::move(block);
        var_ = first;
    }

    std::vector<unsigned char> current_;
    std::vector<std::vector<unsigned char>> retired_;
    T* var_ = nullptr;
};

}  // namespace hostkit

// The components' names, each built once and kept in one buffer, so that a search or a copy of a
// panel of many thousands reads them without building a text per component. Makes no system call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace varnodelt {

class TNameTable {
public:
    // Names in component order, from 0; an empty one for a component that has none.
    void Add(std::wstring_view name);
    void Clear();
    size_t Count() const { return ends_.size(); }
    // Valid until the next Add or Clear; empty past the last name.
    std::wstring_view Name(size_t t) const;
    // The code units kept, for a copy's first guess of its size.
    size_t TotalLength() const { return chars_.size(); }

    // Each name's first code unit, as one of a few distinct ones: a search compares its first
    // letter with each distinct unit once, then reads one byte per name, and compares whole
    // names only where the first units can match. kAnyFirst: any name (too many distinct units,
    // or none), which the search compares whole.
    static constexpr uint8_t kAnyFirst = 255;
    size_t FirstUnitCount() const { return firstUnits_.size(); }
    wchar_t FirstUnit(size_t k) const { return firstUnits_[k]; }
    uint8_t FirstOf(size_t t) const { return t < firsts_.size() ? firsts_[t] : kAnyFirst; }

private:
    uint8_t FirstIndex(std::wstring_view name);

    std::vector<wchar_t> chars_;
    std::vector<uint32_t> ends_;  // one past each name's last code unit
    std::vector<wchar_t> firstUnits_;  // the distinct first units, at most kAnyFirst
    std::vector<uint8_t> firsts_;      // per name, its first unit's index there
};

}  // namespace varnodelt

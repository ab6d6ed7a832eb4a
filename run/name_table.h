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

private:
    std::vector<wchar_t> chars_;
    std::vector<uint32_t> ends_;  // one past each name's last code unit
};

}  // namespace varnodelt

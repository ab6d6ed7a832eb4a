/*
 * Packs the names end to end in one buffer and keeps one end offset per name, so a name starts
 * where the one before it ends. Beside them goes one byte per name, an index into a short list of
 * distinct first units. Position is the only key: names must be added in component order.
 */
#include "run/base/name_table.h"

#include <stdexcept>

namespace varnodelt {

void TNameTable::Add(std::wstring_view name) {
    // Offsets stay 32-bit: a panel holds at most 65,535 names of a few dozen code units.
    if (chars_.size() + name.size() > UINT32_MAX) throw std::length_error("name table");
    const uint8_t first = FirstIndex(name);
    firsts_.push_back(first);
    chars_.insert(chars_.end(), name.begin(), name.end());
    ends_.push_back(static_cast<uint32_t>(chars_.size()));
}

uint8_t TNameTable::FirstIndex(std::wstring_view name) {
    if (name.empty()) return kAnyFirst;
    for (size_t k = 0; k < firstUnits_.size(); ++k)
        if (firstUnits_[k] == name.front()) return static_cast<uint8_t>(k);
    // Real indexes run from 0 to 254. With 255 units listed, a new one shares kAnyFirst, so no
    // byte wraps round to another unit's index.
    if (firstUnits_.size() == kAnyFirst) return kAnyFirst;
    firstUnits_.push_back(name.front());
    return static_cast<uint8_t>(firstUnits_.size() - 1);
}

void TNameTable::Clear() {
    chars_.clear();
    ends_.clear();
    firstUnits_.clear();
    firsts_.clear();
}

std::wstring_view TNameTable::Name(size_t t) const {
    if (t >= ends_.size()) return {};
    // After "AB" and "C" the ends are 2 and 3, so name 1 begins at 2 and is one unit long.
    const uint32_t begin = t == 0 ? 0 : ends_[t - 1];
    return {chars_.data() + begin, ends_[t] - begin};
}

}  // namespace varnodelt

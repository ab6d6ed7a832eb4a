// Bands of content rows -> the items (by their order) reaching into them, so that painting and
// hit-testing a form visit what meets a few rows, not every child. Knows nothing of windows.
#pragma once

#include <cstdint>
#include <functional>
#include <memory_resource>
#include <vector>

namespace platform {

// Where an item reaches vertically; a height below 1 counts as one row.
struct TBandExtent {
    long long Top = 0;
    long long Height = 0;
};

class TBandIndex {
public:
    // Its tables from `memory`, which outlives it.
    explicit TBandIndex(std::pmr::memory_resource* memory = std::pmr::get_default_resource())
        : bandStart_(memory), bandItems_(memory), tallItems_(memory) {}

    // Items 0..count-1 by their extents, one entry each. An item reaching over many bands is kept
    // aside and is a candidate for every range, so that one tall item widens no query.
    // extentOf is asked up to three times per item and answers the same each time: a copy of
    // every extent would be written to fresh memory at each rebuild (megabytes for a big form).
    void Rebuild(uint32_t count, const std::function<TBandExtent(uint32_t item)>& extentOf);

    // After an item was added, removed or changed its vertical extent; the owner rebuilds before
    // asking again.
    void MarkDirty() { dirty_ = true; }
    bool Dirty() const { return dirty_; }

    // The items that may meet rows top..bottom-1, ascending and each once: every item that meets
    // them, and perhaps a few in the same bands. None while bottom <= top.
    void Candidates(long long top, long long bottom, std::vector<uint32_t>& out) const;

    // Bands in use; stays near the item count however far apart the items are.
    size_t BandCount() const { return bandStart_.empty() ? 0 : bandStart_.size() - 1; }

private:
    void Span(const TBandExtent& e, size_t& first, size_t& last) const;

    bool dirty_ = true;
    int shift_ = 6;         // a band is 2^shift rows
    long long base_ = 0;    // the top row of band 0
    size_t reach_ = 0;      // the most bands past its first that an item not kept aside reaches
    std::pmr::vector<uint32_t> bandStart_, bandItems_, tallItems_;
};

}  // namespace platform

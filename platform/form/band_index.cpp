#include "platform/form/band_index.h"

#include <algorithm>

namespace platform {

namespace {

constexpr int kFineShift = 6;
constexpr size_t kTallBands = 16;  // items reaching over more bands are kept aside

long long Bottom(const TBandExtent& e) { return e.Top + std::max(e.Height, 1LL); }

}  // namespace

void TBandIndex::Span(const TBandExtent& e, size_t& first, size_t& last) const {
    first = static_cast<size_t>((e.Top - base_) >> shift_);
    last = static_cast<size_t>((Bottom(e) - 1 - base_) >> shift_);
}

void TBandIndex::Rebuild(uint32_t count, const std::function<TBandExtent(uint32_t)>& extentOf) {
    dirty_ = false;
    bandStart_.clear();
    bandItems_.clear();
    tallItems_.clear();
    if (count == 0) return;
    long long top = extentOf(0).Top, bottom = top + 1;
    for (uint32_t i = 0; i < count; ++i) {
        const TBandExtent e = extentOf(i);
        top = std::min(top, e.Top);
        bottom = std::max(bottom, Bottom(e));
    }
    base_ = top;
    shift_ = kFineShift;
    // Coarser bands when the items are spread thinly over a huge height.
    while (((bottom - top) >> shift_) > 2LL * count + 64) ++shift_;
    const size_t bands = static_cast<size_t>(((bottom - 1 - top) >> shift_) + 1);
    // One entry per item, in the band of its top: a query looks back as many bands as the
    // longest item spans, rather than every item being listed in each band it reaches.
    bandStart_.assign(bands + 1, 0);
    reach_ = 0;
    for (uint32_t i = 0; i < count; ++i) {
        size_t b0, b1;
        Span(extentOf(i), b0, b1);
        if (b1 - b0 >= kTallBands) continue;
        ++bandStart_[b0 + 1];
        reach_ = std::max(reach_, b1 - b0);
    }
    for (size_t b = 0; b < bands; ++b) bandStart_[b + 1] += bandStart_[b];
    bandItems_.resize(bandStart_[bands]);
    std::pmr::vector<uint32_t> fill(bandStart_.begin(), bandStart_.end() - 1, bandStart_.get_allocator());
    for (uint32_t i = 0; i < count; ++i) {
        size_t b0, b1;
        Span(extentOf(i), b0, b1);
        if (b1 - b0 >= kTallBands) {
            tallItems_.push_back(i);
            continue;
        }
        bandItems_[fill[b0]++] = i;
    }
}

void TBandIndex::Candidates(long long top, long long bottom, std::vector<uint32_t>& out) const {
    out.clear();
    if (bandStart_.empty() || bottom <= top) return;
    const long long last = static_cast<long long>(bandStart_.size()) - 2;
    long long b0 = ((top - base_) >> shift_) - static_cast<long long>(reach_), b1 = (bottom - 1 - base_) >> shift_;
    b0 = std::max(b0, 0LL);
    b1 = std::min(b1, last);
    for (long long b = b0; b <= b1; ++b)
        out.insert(out.end(), bandItems_.begin() + bandStart_[b], bandItems_.begin() + bandStart_[b + 1]);
    out.insert(out.end(), tallItems_.begin(), tallItems_.end());
    // Item order is paint order (and, reversed, hit-test order).
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

}  // namespace platform

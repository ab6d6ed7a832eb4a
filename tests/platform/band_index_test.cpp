// The band index of a form's children, without a window: what a range of rows finds.
#include "platform/form/band_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

using namespace platform;

namespace {

using Extents = std::vector<TBandExtent>;
using Items = std::vector<uint32_t>;

void Rebuild(TBandIndex& index, const Extents& items) {
    index.Rebuild(static_cast<uint32_t>(items.size()), [&](uint32_t i) { return items.at(i); });
}

Items Found(const TBandIndex& index, long long top, long long bottom) {
    Items out{99999};  // left over from an earlier call: must be cleared
    index.Candidates(top, bottom, out);
    return out;
}

bool Meets(const TBandExtent& e, long long top, long long bottom) {
    return top < bottom && e.Top < bottom && e.Top + std::max(e.Height, 1LL) > top;
}

// Every item meeting the rows is a candidate, and the candidates are ascending and unique.
void ExpectComplete(const Extents& items, long long top, long long bottom) {
    TBandIndex index;
    Rebuild(index, items);
    const Items got = Found(index, top, bottom);
    SCOPED_TRACE("rows " + std::to_string(top) + ".." + std::to_string(bottom));
    EXPECT_TRUE(std::is_sorted(got.begin(), got.end()));
    EXPECT_EQ(std::adjacent_find(got.begin(), got.end()), got.end());
    for (uint32_t i = 0; i < items.size(); ++i) {
        if (Meets(items[i], top, bottom)) {
            EXPECT_NE(std::find(got.begin(), got.end(), i), got.end()) << "item " << i;
        }
    }
}

struct RangeCase {
    const char* what;
    Extents items;
    long long top, bottom;
    Items expected;
};

// Items far enough apart (several bands) that the candidates are exactly the items met.
const RangeCase kRangeCases[] = {
    {"nothing indexed", {}, 0, 100, {}},
    {"empty range", {{0, 20}, {1000, 20}}, 10, 10, {}},
    {"reversed range", {{0, 20}, {1000, 20}}, 50, 10, {}},
    {"first of two", {{0, 20}, {1000, 20}}, 0, 1, {0}},
    {"second of two", {{0, 20}, {1000, 20}}, 1019, 1020, {1}},
    {"range over both", {{0, 20}, {1000, 20}}, 5, 1005, {0, 1}},
    {"between them", {{0, 20}, {1000, 20}}, 300, 700, {}},
    {"above everything", {{1000, 20}, {2000, 20}}, -500, -400, {}},
    {"below everything", {{0, 20}, {1000, 20}}, 5000, 6000, {}},
    {"negative rows", {{-3000, 20}, {-1000, 20}, {500, 20}}, -1010, -1000, {1}},
    {"zero height is one row", {{0, 20}, {1000, 0}}, 1000, 1001, {1}},
    {"negative height is one row", {{0, 20}, {1000, -40}}, 1000, 1001, {1}},
    {"in child order, not row order", {{3000, 20}, {0, 20}, {1500, 20}}, 0, 4000, {0, 1, 2}},
    {"spanning bands counted once", {{0, 20}, {990, 200}, {5000, 20}}, 900, 1300, {1}},
    {"tall item met in its middle", {{0, 20}, {100, 100000}, {200000, 20}}, 50000, 50001, {1}},
    {"tall item beside a short one", {{0, 100000}, {40000, 20}, {200000, 20}}, 40010, 40011, {0, 1}},
};

TEST(BandIndex, RangesFindTheItemsTheyMeet) {
    for (const auto& c : kRangeCases) {
        SCOPED_TRACE(c.what);
        TBandIndex index;
        Rebuild(index, c.items);
        EXPECT_FALSE(index.Dirty());
        EXPECT_EQ(Found(index, c.top, c.bottom), c.expected);
        ExpectComplete(c.items, c.top, c.bottom);
    }
}

// Rows packed tightly and items of every size: no item met by a range is ever missed, at any
// band edge, with many items per band and coarse bands.
TEST(BandIndex, NoItemMetIsMissed) {
    struct Layout {
        const char* what;
        Extents items;
    };
    Extents dense, spread, mixed;
    for (int i = 0; i < 300; ++i) dense.push_back({i * 7 - 500, 3 + i % 70});
    for (int i = 0; i < 50; ++i) spread.push_back({i * 40000000LL, 10 + i});
    for (int i = 0; i < 120; ++i) mixed.push_back({(i * 37) % 4000, i % 11 == 0 ? 3000 : i % 5});
    const Layout layouts[] = {{"dense", dense}, {"spread", spread}, {"mixed", mixed}};
    for (const auto& l : layouts) {
        SCOPED_TRACE(l.what);
        long long lo = LLONG_MAX, hi = LLONG_MIN;
        for (const auto& e : l.items) {
            lo = std::min(lo, e.Top);
            hi = std::max(hi, e.Top + std::max(e.Height, 1LL));
        }
        const long long step = std::max(1LL, (hi - lo) / 97);
        for (long long top = lo - 70; top < hi + 70; top += step)
            for (long long height : {1LL, 63LL, 64LL, 65LL, 700LL}) ExpectComplete(l.items, top, top + height);
    }
}

TEST(BandIndex, BandsStayFewForItemsFarApart) {
    const Extents items{{INT_MIN, 10}, {0, 10}, {INT_MAX - 10LL, 10}};
    TBandIndex index;
    Rebuild(index, items);
    EXPECT_LE(index.BandCount(), 2u * items.size() + 64);
    EXPECT_EQ(Found(index, INT_MIN, INT_MIN + 1LL), Items{0});
    EXPECT_EQ(Found(index, INT_MAX - 1LL, INT_MAX), Items{2});
}

// An item reaching past the last row of the 32-bit range is found there, not lost to an overflow.
TEST(BandIndex, ItemReachingPastTheLastRow) {
    const Extents items{{0, 10}, {INT_MAX - 5LL, 10}};
    TBandIndex index;
    Rebuild(index, items);
    EXPECT_EQ(Found(index, INT_MAX - 1LL, INT_MAX), Items{1});
}

TEST(BandIndex, RebuildFollowsAChange) {
    Extents items{{0, 20}, {1000, 20}, {2000, 20}};
    TBandIndex index;
    EXPECT_TRUE(index.Dirty());
    Rebuild(index, items);
    items[0].Top = 5000;  // moved below the others
    items.push_back({8000, 20});
    index.MarkDirty();
    EXPECT_TRUE(index.Dirty());
    Rebuild(index, items);
    EXPECT_FALSE(index.Dirty());
    EXPECT_EQ(Found(index, 0, 30), Items{});
    EXPECT_EQ(Found(index, 5000, 5001), Items{0});
    EXPECT_EQ(Found(index, 7990, 8010), Items{3});
    Rebuild(index, {});
    EXPECT_EQ(index.BandCount(), 0u);
    EXPECT_EQ(Found(index, 0, 10000), Items{});
}

}  // namespace

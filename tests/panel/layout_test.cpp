// The panel's layout arithmetic without a panel: the cursor, the labels' places, and the ends of
// 32 bits, where a sum is the range error instead of a wrapped edge.
#include "panel/layout.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>

#include "platform/text/errors.h"

using namespace varnodelt;

namespace {

constexpr std::optional<int32_t> kRangeError = std::nullopt;

template <class F>
std::optional<int32_t> Try(F f) {
    try {
        return f();
    } catch (const platform::ERangeError&) {
        return std::nullopt;
    }
}

TEST(Layout, TheCursorGoesBelowEachControlAndItsRightEdgeFits) {
    const struct {
        int32_t cursor, width, height;
        std::optional<int32_t> below;
    } cases[] = {
        {kFirstTop, 97, 17, 73},  // a check box
        {kFirstTop, 51, 51, 107},  // a dial
        {INT32_MAX - 18, 17, 17, INT32_MAX},
        {INT32_MAX - 17, 17, 17, kRangeError},
        {kFirstTop, 17, INT32_MAX, kRangeError},
        {kFirstTop, 17, INT32_MIN, INT32_MIN + kFirstTop + 1},  // a negative height moves it up
        {kFirstTop, INT32_MAX - kControlLeft - 1, 17, 73},
        {kFirstTop, INT32_MAX - kControlLeft, 17, kRangeError},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Try([&] { return CursorBelow(c.cursor, c.width, c.height); }), c.below)
            << c.cursor << " " << c.width << "x" << c.height;
    }
}

TEST(Layout, LabelsStandBesideTheirControlWithinThirtyTwoBits) {
    EXPECT_EQ(LabelLeft(51), kControlLeft + 52);
    EXPECT_EQ(Try([] { return LabelLeft(INT32_MAX - kControlLeft - 1); }), INT32_MAX);
    EXPECT_EQ(Try([] { return LabelLeft(INT32_MAX - kControlLeft); }), kRangeError);
    EXPECT_EQ(LabelTop(kFirstTop, kDialValueDrop), 80);
    EXPECT_EQ(Try([] { return LabelTop(INT32_MAX - kDialValueDrop, kDialValueDrop); }), INT32_MAX);
    EXPECT_EQ(Try([] { return LabelTop(INT32_MAX - kDialValueDrop + 1, kDialValueDrop); }), kRangeError);
    auto bottom = [](int32_t top, int32_t height) {
        return Try([&] {
            CheckLabelBottom(top, height);
            return top;
        });
    };
    EXPECT_EQ(bottom(INT32_MAX - 13, 13), INT32_MAX - 13);
    EXPECT_EQ(bottom(INT32_MAX - 12, 13), kRangeError);
}

TEST(Layout, Checked32KeepsBothEnds) {
    EXPECT_EQ(Try([] { return Checked32(INT32_MIN); }), INT32_MIN);
    EXPECT_EQ(Try([] { return Checked32(INT32_MAX); }), INT32_MAX);
    EXPECT_EQ(Try([] { return Checked32(int64_t{INT32_MIN} - 1); }), kRangeError);
    EXPECT_EQ(Try([] { return Checked32(int64_t{INT32_MAX} + 1); }), kRangeError);
}

}  // namespace

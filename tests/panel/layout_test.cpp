// The panel's layout arithmetic without a panel: the cursor, the labels' places, and the ends of
// 32 bits, where a sum is the range error instead of a wrapped edge.
#include "panel/layout.h"

#include <gtest/gtest.h>

#include <climits>
#include <initializer_list>
#include <optional>
#include <vector>

#include "platform/text/errors.h"

using namespace varnodelt;

namespace {

// An empty optional stands for a thrown ERangeError, so one table column can hold either a result
// or the error.
constexpr std::optional<int32_t> kRangeError = std::nullopt;

// Runs f and turns ERangeError into an empty optional. Any other exception passes through and
// fails the test, so a wrong error type is not mistaken for the expected one.
template <class F>
std::optional<int32_t> Try(F f) {
    try {
        return f();
    } catch (const platform::ERangeError&) {
        return std::nullopt;
    }
}

// The new cursor is cursor + height + 1: from 55, a height of 17 gives 73. The right edge,
// kControlLeft + width + 1, is not returned but must fit 32 bits as well, which the last two cases
// test on both sides of the limit.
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
        // The call sits in a lambda so that a throw happens inside Try and not while its argument
        // is evaluated.
        EXPECT_EQ(Try([&] { return CursorBelow(c.cursor, c.width, c.height); }), c.below)
            << c.cursor << " " << c.width << "x" << c.height;
    }
}

// A label's left is kControlLeft + width + 1 and its top is the cursor plus a drop, 55 + 25 = 80
// for a dial's value. Each sum is tried where it gives exactly INT32_MAX and again one higher.
TEST(Layout, LabelsStandBesideTheirControlWithinThirtyTwoBits) {
    EXPECT_EQ(LabelLeft(51), kControlLeft + 52);
    EXPECT_EQ(Try([] { return LabelLeft(INT32_MAX - kControlLeft - 1); }), INT32_MAX);
    EXPECT_EQ(Try([] { return LabelLeft(INT32_MAX - kControlLeft); }), kRangeError);
    EXPECT_EQ(LabelTop(kFirstTop, kDialValueDrop), 80);
    EXPECT_EQ(Try([] { return LabelTop(INT32_MAX - kDialValueDrop, kDialValueDrop); }), INT32_MAX);
    EXPECT_EQ(Try([] { return LabelTop(INT32_MAX - kDialValueDrop + 1, kDialValueDrop); }), kRangeError);
    // CheckLabelBottom gives no result, only the error, so the lambda returns top to show that the
    // check passed.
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
    // Widened to 64 bits before the subtraction; in 32 bits the sum would overflow before
    // Checked32 saw it.
    EXPECT_EQ(Try([] { return Checked32(int64_t{INT32_MIN} - 1); }), kRangeError);
    EXPECT_EQ(Try([] { return Checked32(int64_t{INT32_MAX} + 1); }), kRangeError);
}

}  // namespace

namespace {

// Rows of these heights laid out in one column from kFirstTop, as the panel lays them.
struct Rows {
    // The top of each row in the design's single column, the form in which FlowColumns takes the
    // rows.
    std::vector<int32_t> tops;
    // The cursor after the last row, including the gap of 1 below it.
    int32_t end = kFirstTop;
    explicit Rows(std::initializer_list<int32_t> heights) {
        for (int32_t h : heights) {
            tops.push_back(end);
            end += h + 1;
        }
    }
};

// Six rows of 10 are 60 tall: a page of 30 needs two columns, a page of 20 three. A page of 10
// would need six, so with two allowed the rows are levelled at 30 each, beyond the page.
TEST(Columns, RowsFlowIntoTheFewestLevelColumnsTheWidthAllows) {
    const Rows six({9, 9, 9, 9, 9, 9});  // 10 a row
    const Rows tall({9, 49, 9, 9});
    const struct {
        const char* what;
        const Rows& rows;
        int32_t page, maxColumns;
        // Tops in the single-column design at which each column begins, not positions after the
        // move.
        std::vector<int32_t> starts;  // empty: one column
        // The lower end of the tallest column after the move: 50 in the last case, from the tall
        // row alone.
        int32_t bottom;
    } cases[] = {
        {"fits the page: one column however wide", six, 60, 4, {}, kFirstTop + 60},
        {"one column allowed", six, 20, 1, {}, kFirstTop + 60},
        {"three a column", six, 30, 3, {kFirstTop, kFirstTop + 30}, kFirstTop + 30},
        {"two a column", six, 20, 3, {kFirstTop, kFirstTop + 20, kFirstTop + 40}, kFirstTop + 20},
        {"too few columns for the page: taller, level ones", six, 10, 2, {kFirstTop, kFirstTop + 30},
         kFirstTop + 30},
        {"a row taller than the page stands alone", tall, 20, 4, {kFirstTop, kFirstTop + 10, kFirstTop + 60},
         kFirstTop + 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TColumns flowed = FlowColumns(c.rows.tops, c.rows.end, c.page, c.maxColumns, 120);
        EXPECT_EQ(flowed.starts, c.starts);
        EXPECT_EQ(flowed.bottom, c.bottom);
        EXPECT_EQ(flowed.Count(), c.starts.empty() ? 1 : static_cast<int32_t>(c.starts.size()));
    }
}

TEST(Columns, EachRowMovesToItsColumnInTheDesignsOrderWithoutOverlap) {
    // Rows of uneven heights, as a circuit of dials, bars and LEDs gives them.
    std::vector<int32_t> heights;
    // With the gaps these rows add up to 14380, so a page of 400 would need at least 36 columns,
    // far more than the 7 allowed at most.
    for (int i = 0; i < 500; ++i) heights.push_back(i % 7 == 0 ? 50 : i % 3 == 0 ? 40 : 16);
    Rows rows({});
    for (int32_t h : heights) {
        rows.tops.push_back(rows.end);
        rows.end += h + 1;
    }
    for (int32_t maxColumns : {2, 3, 7}) {
        SCOPED_TRACE(maxColumns);
        const TColumns flowed = FlowColumns(rows.tops, rows.end, 400, maxColumns, 150);
        ASSERT_EQ(flowed.Count(), maxColumns) << "too tall for the page: every column used";
        int32_t lastColumn = 0, lastBottom = kFirstTop;
        for (size_t i = 0; i < rows.tops.size(); ++i) {
            // A row's end is taken as the next row's top, so the gap of 1 belongs to the row above
            // and neighbours in a column must meet exactly.
            const int32_t bottom = i + 1 < rows.tops.size() ? rows.tops[i + 1] : rows.end;
            // The shift is looked up by the row's top in the design; dx is a whole number of
            // column widths, 150 here, which gives the column by division.
            const TColumns::TShift s = flowed.ShiftOf(rows.tops[i]);
            ASSERT_EQ(s.dx % 150, 0);
            const int32_t column = s.dx / 150;
            // A row may stay in its column or go on to a later one, never back, so reading down
            // the columns keeps the design's order.
            ASSERT_GE(column, lastColumn) << "row " << i << ": the columns follow the design's order";
            const int32_t top = rows.tops[i] + s.dy;
            if (column == lastColumn) {
                EXPECT_EQ(top, i == 0 ? kFirstTop : lastBottom) << "row " << i << " right below the one before";
            } else {
                EXPECT_EQ(top, kFirstTop) << "row " << i << " heads its column";
            }
            EXPECT_LE(bottom + s.dy, flowed.bottom) << "row " << i;
            lastColumn = column;
            lastBottom = bottom + s.dy;
        }
        // The last row must end up in the last column.
        EXPECT_EQ(lastColumn, maxColumns - 1);
    }
}

TEST(Columns, RowsThatDoNotRunDownwardsStayInOneColumn) {
    // A bar of negative height moves the cursor up.
    const std::vector<int32_t> tops{kFirstTop, kFirstTop + 40, kFirstTop + 10, kFirstTop + 60};
    // The third top lies above the second, so a column has no clear start and end. Nothing is
    // split, although 80 of height on a page of 20 with four columns allowed would otherwise call
    // for it.
    const TColumns flowed = FlowColumns(tops, kFirstTop + 80, 20, 4, 100);
    EXPECT_EQ(flowed.Count(), 1);
    EXPECT_EQ(flowed.ShiftOf(kFirstTop + 60).dx, 0);
    // No rows at all still count as one column, so callers never get a count of zero.
    EXPECT_EQ(FlowColumns({}, kFirstTop, 20, 4, 100).Count(), 1);
}

}  // namespace

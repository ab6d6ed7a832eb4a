// The plot's arithmetic against a history played pass by pass: known signals at known pixels,
// logic steps, gaps, many samples in one column, ranges, ticks, the cursor's sample, spans and
// the copied text.
#include "run/plot/plot_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cwchar>
#include <string>
#include <vector>

using namespace varnodelt;

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// One pass per value, `periodS` apart from `startS`; a NaN in `skipped` positions means the pass
// did not read the control at all.
struct Played {
    // Open to the tests because the cursor test also needs the history's own clock, `NowMs()`.
    THistory history;
    // Each pass is begun before its value is recorded, so sample i carries the time startS + i *
    // periodS. `skipped` may be shorter than `values`: passes past its end are read.
    explicit Played(const std::vector<double>& values, double periodS = 1, double startS = 0,
                    const std::vector<bool>& skipped = {}) {
        history.Start();
        history.SetLong(0, true);
        for (size_t i = 0; i < values.size(); ++i) {
            history.BeginPass(startS + i * periodS);
            // The pass has already begun here, so time moves on with nothing recorded. That is
            // what makes a gap rather than a shorter history.
            if (i < skipped.size() && skipped[i]) continue;
            history.Record(0, values[i]);
        }
    }
    // Control 0 over a span far longer than any run played here, so nothing is cut off.
    THistoryWindow All() const { return history.Last(0, 1e9); }
};

// Runs lie end to end in `Points`, with their lengths in `Counts`. With counts {3, 2}, run 1
// starts at point 3 and holds points 3 and 4. `k` must be below the number of runs, which the
// callers assert first.
std::vector<TPixel> StrokeRun(const TStrokes& s, size_t k) {
    size_t from = 0;
    for (size_t i = 0; i < k; ++i) from += s.Counts[i];
    return {s.Points.begin() + from, s.Points.begin() + from + s.Counts[k]};
}

}  // namespace

TEST(PlotTrace, ARampLandsOnItsPixels) {
    Played p({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    // Ten seconds over 11 columns starting at x = 20 puts one second on each pixel step, from
    // column 20 to column 30.
    const TTimeAxis axis{0, 10, 20, 11};
    const TStrokes s = TraceStrokes(p.All(), axis, {0, 100}, {0, 10}, false);
    ASSERT_EQ(s.Counts.size(), 1u);
    std::vector<TPixel> expected;
    // Rows grow downwards, so the range's low end is at row 100 and its high end at row 0. Value
    // 3, read at 3 s, lands on (23, 70).
    for (int k = 0; k <= 10; ++k) expected.push_back({20 + k, 100 - 10 * k});
    EXPECT_EQ(StrokeRun(s, 0), expected);
}

TEST(PlotTrace, ALogicValueStepsBetweenTwoLevels) {
    // Rows 0..110: the levels sit at 5 % of the range inside each edge (5 and 105).
    Played p({0, 0, 1, 1, 0});
    const TStrokes s = TraceStrokes(p.All(), {0, 4, 0, 5}, {0, 110}, {0, 1}, true);
    ASSERT_EQ(s.Counts.size(), 1u);
    // Five samples and two changes make seven points. A change adds a corner in the new sample's
    // column at the old level, as (2, 105) before (2, 5), so the edge is vertical instead of a
    // slope from column 1.
    const std::vector<TPixel> expected{{0, 105}, {1, 105}, {2, 105}, {2, 5}, {3, 5}, {4, 5}, {4, 105}};
    EXPECT_EQ(StrokeRun(s, 0), expected);
}

TEST(PlotTrace, BreaksWherePassesDidNotReadOrReadNoNumber) {
    struct Case {
        const char* what;
        std::vector<double> values;
        std::vector<bool> skipped;
        size_t runs;
    };
    // Skipping passes 1 and 3 leaves sample 0 alone, sample 2 alone and samples 4 and 5 together,
    // hence three runs. A NaN breaks the line just as an unread pass does, though it was recorded.
    const Case cases[] = {
        {"read throughout", {1, 2, 3, 4, 5, 6}, {}, 1},
        {"two passes unread", {1, 2, 3, 4, 5, 6}, {false, false, true, true}, 2},
        {"a NaN read", {1, 2, NaN, 4, 5, 6}, {}, 2},
        {"a lone sample between gaps", {1, 2, 3, 4, 5, 6}, {false, true, false, true}, 3},
    };
    for (const Case& c : cases) {
        Played p(c.values, 1, 0, c.skipped);
        const TStrokes s = TraceStrokes(p.All(), {0, 5, 0, 51}, {0, 100}, {0, 10}, false);
        EXPECT_EQ(s.Counts.size(), c.runs) << c.what;
        // A polyline needs two points to leave a mark, so a run made of one sample must still come
        // out with at least two.
        for (uint32_t n : s.Counts) EXPECT_GE(n, 2u) << c.what << ": every run is drawable";
    }
}

TEST(PlotTrace, ManySamplesInAColumnKeepTheirExtremesAndOrder) {
    // 1,000 samples over 10 columns, one spike up and one down in column 4.
    std::vector<double> v(1000, 5.0);
    // Sample 430 is at 8.6 s, which is 8.6 / 19.98 * 9 = 3.87 and rounds to column 4. Sample 460,
    // at 9.2 s, gives 4.14 and falls in the same column.
    v[430] = 10;
    v[460] = 0;
    Played p(v, 0.02);
    const TTimeAxis axis{0, 19.98, 0, 10};
    const TStrokes s = TraceStrokes(p.All(), axis, {0, 100}, {0, 10}, false);
    ASSERT_EQ(s.Counts.size(), 1u);
    // At most four points a column, for where the trace enters, its two extremes and where it
    // leaves: 40 points stand for 1,000 samples.
    EXPECT_LE(s.Points.size(), 4u * 10);
    std::vector<TPixel> column4;
    for (const TPixel& px : s.Points)
        if (px.X == 4) column4.push_back(px);
    // Enters at the level, up to the top, down to the bottom, and leaves at the level.
    EXPECT_EQ(column4, (std::vector<TPixel>{{4, 50}, {4, 0}, {4, 100}, {4, 50}}));
}

TEST(PlotTrace, OnlyWhatIsInViewIsDrawnPlusOneSampleEachSide) {
    std::vector<double> v(100);
    for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<double>(i);
    Played p(v);
    // One pixel a second, showing 40 to 50 s. The samples at 39 and 51 s are kept so that the line
    // runs on to both edges, and their pixels are not clamped: 39 lies one below the range, so it
    // lands on row 110. Eleven samples in view and these two make 13.
    const TStrokes s = TraceStrokes(p.All(), {40, 50, 0, 11}, {0, 100}, {40, 50}, false);
    ASSERT_EQ(s.Counts.size(), 1u);
    EXPECT_EQ(s.Points.front(), (TPixel{-1, 110}));
    EXPECT_EQ(s.Points.back(), (TPixel{11, -10}));
    EXPECT_EQ(s.Points.size(), 13u);
}

TEST(PlotRange, FitsWhatIsShown) {
    struct Case {
        const char* what;
        std::vector<double> values;
        double from, to;
        bool logic;
        TRange expected;
    };
    // The margin is 5 % of the spread on each side: 1 to 3 spreads over 2, so 0.1 is added and the
    // range is 0.9 to 3.1. A flat line has no spread and takes half its own size each way, 4
    // giving 2 to 6, while zero takes 0.5 each way.
    const Case cases[] = {
        {"a rising line, 5 % margins", {0, 5, 10}, 0, 2, false, {-0.5, 10.5}},
        {"only the part in view", {100, 0, 5, 10}, 1, 3, false, {-0.5, 10.5}},
        {"flat at 4: a band of its size", {4, 4, 4}, 0, 2, false, {2, 6}},
        {"flat at 0", {0, 0}, 0, 1, false, {-0.5, 0.5}},
        {"NaN and infinities left out", {NaN, 1, INFINITY, 3, -INFINITY}, 0, 4, false, {0.9, 3.1}},
        {"nothing in view", {1, 2}, 5, 6, false, {0, 1}},
        {"logic whatever its values", {0, 7}, 0, 1, true, {-0.05, 1.05}},
    };
    for (const Case& c : cases) {
        Played p(c.values);
        const TRange r = FitRange(p.All(), c.from, c.to, c.logic);
        // The margins are not exact in binary, so the ends are compared within a tolerance.
        EXPECT_NEAR(r.Low, c.expected.Low, 1e-12) << c.what;
        EXPECT_NEAR(r.High, c.expected.High, 1e-12) << c.what;
    }
}

TEST(PlotRange, TracesOfOneUnitShareTheirRange) {
    std::vector<TRange> r{{0, 1}, {5, 6}, {-2, 0.5}, {10, 20}, {0, 1}, {3, 4}};
    const std::vector<std::wstring> units{L"V", L"A", L"V", L"", L"V", L""};
    const std::vector<bool> logic{false, false, false, false, true, false};
    // Ranges are widened in place to the union of their unit's: {0, 1} and {-2, 0.5}, both in
    // volts, become {-2, 1}.
    ShareRanges(r, units, logic);
    EXPECT_EQ(r[0], (TRange{-2, 1}));
    EXPECT_EQ(r[2], (TRange{-2, 1}));
    EXPECT_EQ(r[1], (TRange{5, 6}));
    EXPECT_EQ(r[3], (TRange{10, 20})) << "no unit: nothing is known to agree";
    EXPECT_EQ(r[5], (TRange{3, 4}));
    EXPECT_EQ(r[4], (TRange{0, 1})) << "a logic trace keeps its levels";
}

TEST(PlotAxis, TicksStepOneTwoFiveAndStayApart) {
    struct Case {
        TTimeAxis axis;
        int gap;
        double step;
        double first, last;
    };
    // The step is the smallest of 1, 2 or 5 times a power of ten that keeps the gap. In the second
    // case 600 pixels cover 1,800 s, so 60 pixels need 180 s and the step is 200. Ticks sit on
    // multiples of the step, not at the axis ends: 3.3 to 4.3 by 0.2 starts at 3.4.
    const Case cases[] = {
        {{0, 10, 0, 1001}, 50, 0.5, 0, 10},
        {{0, 1800, 0, 601}, 60, 200, 0, 1800},
        {{3.3, 4.3, 0, 501}, 80, 0.2, 3.4, 4.2},
        {{12, 72, 0, 301}, 40, 10, 20, 70},
    };
    for (const Case& c : cases) {
        const TTicks t = TimeTicks(c.axis, c.gap);
        EXPECT_DOUBLE_EQ(t.Step, c.step);
        ASSERT_FALSE(t.At.empty());
        EXPECT_DOUBLE_EQ(t.At.front(), c.first);
        EXPECT_DOUBLE_EQ(t.At.back(), c.last);
        // The first case spaces its ticks at exactly the 50 pixels asked for, so rounding needs a
        // little slack.
        for (size_t i = 1; i < t.At.size(); ++i) EXPECT_GE(c.axis.X(t.At[i]) - c.axis.X(t.At[i - 1]), c.gap - 1e-6);
    }
}

TEST(PlotAxis, SpansStepToTheWholeRunAndBack) {
    // The arguments are the present span, the direction and the length of the whole run. A span of
    // 0 stands for the whole run.
    EXPECT_EQ(StepSpan(10, -1, 100), 5);
    EXPECT_EQ(StepSpan(1, -1, 100), 1) << "1 s is the narrowest";
    EXPECT_EQ(StepSpan(1800, +1, 4000), 0) << "past 30 min is the whole run";
    EXPECT_EQ(StepSpan(0, +1, 4000), 0);
    EXPECT_EQ(StepSpan(7, -1, 100), 5);
    EXPECT_EQ(StepSpan(0, -1, 45), 30) << "narrower than the whole run is the widest step inside it";
    EXPECT_EQ(StepSpan(7, +1, 100), 10) << "a span between steps goes to the next one out";

    const TTimeAxis young = AxisFor(10, 3, 0, 0, 101);
    EXPECT_EQ(young.From, 0) << "a run younger than the span fills it from the start";
    EXPECT_EQ(young.To, 10);
    // Once the run is longer than the span, the axis ends at the present time: 42 - 10 = 32.
    const TTimeAxis late = AxisFor(10, 42, 0, 0, 101);
    EXPECT_EQ(late.From, 32);
    const TTimeAxis whole = AxisFor(0, 42, 7, 0, 101);
    EXPECT_EQ(whole.From, 7) << "the whole run starts at the oldest sample held";
    EXPECT_EQ(whole.To, 42);
    // 12.5 s falls between two pixels, so the way back is exact only if `X` keeps its fraction.
    EXPECT_DOUBLE_EQ(whole.Seconds(whole.X(12.5)), 12.5);
}

TEST(PlotCursor, ReadsTheSampleThatHoldsAtItsTime) {
    // Read at 0..5 s, then not at 6 and 7 s, then again at 8 and 9 s.
    Played p({10, 11, 12, 13, 14, 15, 16, 17, 18, 19}, 1, 0, {false, false, false, false, false, false, true, true});
    const THistoryWindow w = p.All();
    struct Case {
        double at;
        std::optional<double> value;
    };
    // A sample holds until the next pass begins: 2.7 s still reads 12, and 5.01 s reads 15. At 6.5
    // s the pass had no reading, so the older value is not carried on. 9.5 s is past the last
    // pass.
    const Case cases[] = {{-0.5, std::nullopt}, {0, 10},  {2.7, 12}, {5.01, 15}, {6.5, std::nullopt},
                          {8, 18},           {9.0, 19}, {9.5, std::nullopt}};
    for (const Case& c : cases) {
        const std::optional<size_t> i = SampleAt(w, c.at, p.history.NowMs() / 1000.0);
        ASSERT_EQ(i.has_value(), c.value.has_value()) << c.at;
        if (i) {
            EXPECT_EQ(w[*i].Value, *c.value) << c.at;
        }
    }
}

TEST(PlotCopy, SamplesInViewAsExactTabSeparatedColumns) {
    THistory h;
    h.Start();
    h.SetLong(0, true);
    h.SetLong(1, true);
    const double third = 1.0 / 3;
    for (int i = 0; i < 6; ++i) {
        h.BeginPass(i * 0.5);
        h.Record(0, i * 0.1 + 0.2);
        // Control 1 is read on even passes only, so its column has an empty cell at 1.5 s while
        // the other column keeps its value.
        if (i % 2 == 0) h.Record(1, third * i);
    }
    const std::wstring text = SamplesText({L"V1", L"L\t2"}, {h.Last(0, 100), h.Last(1, 100)}, 1, 2);
    // Both ends of the 1 to 2 s range are included. The tab inside the second name becomes a
    // space, as a tab would start another column.
    const std::wstring expected =
        L"time_s\tV1\tL 2\r\n"
        L"1\t0.4\t0.6666666666666666\r\n"
        L"1.5\t0.5\t\r\n"
        L"2\t0.6000000000000001\t1.3333333333333333\r\n";
    EXPECT_EQ(text, expected);
    // Each cell reads back as the double kept.
    EXPECT_EQ(std::wcstod(L"0.6000000000000001", nullptr), 4 * 0.1 + 0.2);
    // A name a spreadsheet would run as a formula is written as text; the numbers stay numbers.
    const std::wstring guarded = SamplesText({L"=SUM(A1)", L"-V", L"\tT"}, {h.Last(0, 100), h.Last(0, 100), h.Last(0, 100)}, 1, 1);
    // The apostrophe goes before a leading equals sign, minus or tab, and the tab itself still
    // turns into a space.
    EXPECT_EQ(guarded.substr(0, guarded.find(L"\r\n")), L"time_s\t'=SUM(A1)\t'-V\t' T");
    EXPECT_EQ(guarded.substr(guarded.find(L"\r\n") + 2), L"1\t0.4\t0.4\t0.4\r\n");
}

// What the passes remember: extremes and the time watching began, gaps where a pass did not
// read a control, rings bounded to a minute, and nothing kept from one run to the next.
#include "run/history/history.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory_resource>
#include <vector>

using namespace varnodelt;

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

struct Read {
    uint32_t control;
    double value;
};
struct ScriptedPass {
    double seconds;
    std::vector<Read> reads;
};

void Play(THistory& h, const std::vector<ScriptedPass>& script) {
    for (const ScriptedPass& p : script) {
        h.BeginPass(p.seconds);
        for (const Read& r : p.reads) h.Record(r.control, r.value);
    }
}

// Passes at a steady period, each reading `controls` (0, 1, ...) with the pass number as value.
void Steady(THistory& h, int passes, double periodMs, uint32_t controls, double startS = 0) {
    for (int i = 1; i <= passes; ++i) {
        h.BeginPass(startS + i * periodMs / 1000);
        for (uint32_t c = 0; c < controls; ++c) h.Record(c, i);
    }
}

bool SameDouble(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

TEST(History, ExtremesGapsAndWatchingFollowAScriptedRun) {
    // Control 1 misses pass 4 and is read twice in pass 5; control 2 reads NaN first and misses
    // pass 2; control 3 comes into view at pass 3; control 4 is never read.
    const std::vector<ScriptedPass> script = {
        {0.020, {{1, 5}, {2, NaN}}},
        {0.041, {{1, -3}}},
        {0.062, {{1, 7}, {2, 2}, {3, 0}}},
        {0.083, {{2, -0.5}, {3, 0}}},
        {0.104, {{1, 1}, {1, 9}, {3, 0}}},
    };
    THistory h;
    h.Start();
    Play(h, script);

    const struct {
        uint32_t control;
        double min, max, since;
        uint32_t reads;
        std::vector<double> values;
        std::vector<uint32_t> passes;
        std::vector<bool> gapBefore;
        bool gapAfter;
    } expected[] = {
        {1, -3, 9, 0.020, 5, {5, -3, 7, 9}, {1, 2, 3, 5}, {false, false, false, true}, false},
        {2, -0.5, 2, 0.020, 3, {NaN, 2, -0.5}, {1, 3, 4}, {false, true, false}, true},
        {3, 0, 0, 0.062, 3, {0, 0, 0}, {3, 4, 5}, {false, false, false}, false},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.control);
        const TExtremes* x = h.Extremes(e.control);
        ASSERT_NE(x, nullptr);
        EXPECT_EQ(x->Min, e.min);
        EXPECT_EQ(x->Max, e.max);
        EXPECT_DOUBLE_EQ(x->Since(), e.since);
        EXPECT_EQ(x->Reads, e.reads);
        const THistoryWindow w = h.Last(e.control, 10);
        ASSERT_EQ(w.size(), e.values.size());
        for (size_t i = 0; i < w.size(); ++i) {
            EXPECT_TRUE(SameDouble(w[i].Value, e.values[i])) << "sample " << i << ": " << w[i].Value;
            EXPECT_EQ(w[i].Pass, e.passes[i]) << "sample " << i;
            EXPECT_EQ(w.GapBefore(i), e.gapBefore[i]) << "sample " << i;
        }
        EXPECT_EQ(w.GapAfter(), e.gapAfter);
    }
    EXPECT_EQ(h.Extremes(4), nullptr);
    EXPECT_TRUE(h.Last(4, 10).empty());
    EXPECT_EQ(h.Last(1, 10)[0].Ms, 20u);
    EXPECT_EQ(h.Last(1, 0.045).size(), 2u) << "the samples of the last 45 ms: passes 3 and 5";
}

TEST(History, ExtremesOfNothingButNaNStayNaN) {
    THistory h;
    h.Start();
    h.BeginPass(0.02);
    h.Record(0, NaN);
    const TExtremes* x = h.Extremes(0);
    ASSERT_NE(x, nullptr);
    EXPECT_TRUE(std::isnan(x->Min));
    EXPECT_TRUE(std::isnan(x->Max));
    EXPECT_EQ(x->Reads, 1u);
}

TEST(History, ARingHoldsAMinuteAtMostWhateverThePace) {
    const struct {
        double periodMs;
        size_t kept;  // samples within the last minute, at most a ring's size
    } cases[] = {{20, THistory::kRingSize}, {50, 1201}, {25, 2401}, {10, THistory::kRingSize}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.periodMs);
        THistory h;
        h.Start();
        const int passes = 7000;
        Steady(h, passes, c.periodMs, 1);
        const THistoryWindow all = h.Last(0, 3600);
        ASSERT_EQ(all.size(), c.kept);
        // The newest are kept, in order, across the ring's wrap.
        for (size_t i = 0; i < all.size(); ++i) ASSERT_EQ(all[i].Value, passes - (all.size() - 1 - i));
        EXPECT_LE(h.RingBytes(), THistory::kRingSize * sizeof(THistorySample));
        EXPECT_LE(h.Bytes(), h.RingBytes() + 256);
        const THistoryWindow tenSeconds = h.Last(0, 10);
        const size_t inTen = std::min<size_t>(c.kept, static_cast<size_t>(10000 / c.periodMs) + 1);
        EXPECT_EQ(tenSeconds.size(), inTen);
        EXPECT_EQ(tenSeconds[tenSeconds.size() - 1].Value, passes);
        for (size_t i = 1; i < tenSeconds.size(); ++i) EXPECT_FALSE(tenSeconds.GapBefore(i));
    }
}

TEST(History, AControlNeverReadCostsNothing) {
    THistory h;
    h.Start();
    Steady(h, 100, 20, 0);
    EXPECT_EQ(h.Bytes(), 0u);
    const uint32_t controls[] = {0, 65534, 4000000000u};
    size_t first = 0;
    for (uint32_t control : controls) {
        THistory one;
        one.Start();
        one.BeginPass(0.02);
        one.Record(control, 1);
        EXPECT_EQ(one.Rings(), 1u);
        if (first == 0) first = one.Bytes();
        EXPECT_EQ(one.Bytes(), first) << "control " << control << ": memory follows the controls read, not their number";
        EXPECT_EQ(one.RingBytes(), THistory::kFirstRing * sizeof(THistorySample));
        EXPECT_LE(one.Bytes(), one.RingBytes() + 256);
    }
}

TEST(History, AControlOutOfViewForAMinuteGivesItsRingBackAndKeepsItsExtremes) {
    THistory h;
    h.Start();
    Steady(h, 100, 20, 2);  // controls 0 and 1 in view for 2 s
    // Control 0 scrolls out of view; control 1 stays for 61 s more.
    for (int i = 101; i <= 100 + 3050; ++i) {
        h.BeginPass(i * 0.020);
        h.Record(1, i);
    }
    EXPECT_EQ(h.Rings(), 1u);
    EXPECT_TRUE(h.Last(0, 3600).empty());
    ASSERT_NE(h.Extremes(0), nullptr);
    EXPECT_EQ(h.Extremes(0)->Max, 100);
    EXPECT_EQ(h.RingBytes(), THistory::kRingSize * sizeof(THistorySample)) << "control 1's ring alone";
    // Back in view: a new ring, watched since its first read of the run.
    h.BeginPass(61.5);
    h.Record(0, -1);
    EXPECT_EQ(h.Rings(), 2u);
    EXPECT_EQ(h.Last(0, 10).size(), 1u);
    EXPECT_DOUBLE_EQ(h.Extremes(0)->Since(), 0.020);
    EXPECT_EQ(h.Extremes(0)->Min, -1);
}

TEST(History, EachStartForgetsTheLastRunAndRunsDoNotGrowIt) {
    THistory h;
    std::vector<size_t> bytes;
    for (int run = 0; run < 3; ++run) {
        h.Start();
        EXPECT_EQ(h.Bytes(), 0u) << "run " << run;
        EXPECT_EQ(h.RingBytes(), 0u);
        EXPECT_EQ(h.Extremes(0), nullptr);
        EXPECT_EQ(h.Pass(), 0u);
        // Each run scrolls through 300 controls, 12 in view at a time, then rests on the last 12.
        for (int i = 1; i <= 4000; ++i) {
            h.BeginPass(i * 0.020);
            const uint32_t top = std::min(i / 10, 288);
            for (uint32_t c = top; c < top + 12; ++c) h.Record(c, 100 * run + c);
        }
        EXPECT_EQ(h.Extremes(0)->Min, 100 * run) << "only this run's values";
        bytes.push_back(h.Bytes());
    }
    EXPECT_EQ(bytes[1], bytes[0]);
    EXPECT_EQ(bytes[2], bytes[0]);
}

TEST(History, APassEarlierThanTheLastKeepsTimeInOrder) {
    THistory h;
    h.Start();
    h.BeginPass(1.0);
    h.Record(0, 1);
    h.BeginPass(0.5);  // a clock that stepped back
    h.Record(0, 2);
    const THistoryWindow w = h.Last(0, 10);
    ASSERT_EQ(w.size(), 2u);
    EXPECT_LE(w[0].Ms, w[1].Ms);
}

// A resource that counts what is outstanding: every byte the history holds is the resource's,
// and all of it is given back by the end.
class TCountingResource final : public std::pmr::memory_resource {
public:
    size_t outstanding = 0, allocations = 0;

private:
    void* do_allocate(size_t bytes, size_t alignment) override {
        outstanding += bytes;
        ++allocations;
        return std::pmr::new_delete_resource()->allocate(bytes, alignment);
    }
    void do_deallocate(void* p, size_t bytes, size_t alignment) override {
        outstanding -= bytes;
        std::pmr::new_delete_resource()->deallocate(p, bytes, alignment);
    }
    bool do_is_equal(const std::pmr::memory_resource& o) const noexcept override { return this == &o; }
};

TEST(History, TakesAllItsMemoryFromTheResourceGivenAndGivesItAllBack) {
    TCountingResource memory;
    {
        THistory h(&memory);
        h.Start();
        for (uint32_t pass = 1; pass <= 200; ++pass) {
            h.BeginPass(pass * 0.02);
            for (uint32_t c = 0; c < 500; c += 1 + pass % 3) h.Record(c, pass + c);
        }
        EXPECT_GT(memory.allocations, 500u);
        EXPECT_EQ(memory.outstanding, h.Bytes()) << "the history counts what it holds, all of it the resource's";
        h.Start();
        EXPECT_EQ(memory.outstanding, h.Bytes());
    }
    EXPECT_EQ(memory.outstanding, 0u);
}

// The limits, to the millisecond: a sample exactly a minute old is still kept, one a
// millisecond older is not; a window of ten seconds holds the sample exactly ten seconds old;
// seconds become milliseconds rounded to the nearest, halves away from zero.
TEST(History, TheMinuteAndTheWindowsEndAtTheirExactMillisecond) {
    const struct {
        double seconds;
        uint32_t ms;
    } rounding[] = {
        {0, 0}, {0.0004, 0}, {0.0005, 1}, {0.0015, 2}, {0.0025, 3}, {1.0005, 1001}, {60.0204, 60020},
        {60.0205, 60021}, {-1, 0}, {NaN, 0}, {1e10, UINT32_MAX},
    };
    for (const auto& c : rounding) {
        THistory h;
        h.Start();
        h.BeginPass(c.seconds);
        EXPECT_EQ(h.NowMs(), c.ms) << c.seconds << " s";
    }

    // A sample at 20 ms, then a pass at `later`.
    const struct {
        double later;
        bool keptInRing;    // the control read again: its first sample is still in its ring
        bool ringKept;      // another control read: the first one's ring is still held
    } minute[] = {
        {60.020, true, true}, {60.0204, true, true}, {60.0205, false, false}, {60.021, false, false},
    };
    for (const auto& c : minute) {
        SCOPED_TRACE(c.later);
        THistory again, other;
        for (THistory* h : {&again, &other}) {
            h->Start();
            h->BeginPass(0.020);
            h->Record(0, 1);
            h->BeginPass(c.later);
        }
        again.Record(0, 2);
        EXPECT_EQ(again.Last(0, 3600).size(), c.keptInRing ? 2u : 1u);
        other.Record(1, 2);
        EXPECT_EQ(other.Rings(), c.ringKept ? 2u : 1u);
        EXPECT_EQ(other.Last(0, 3600).size(), c.ringKept ? 1u : 0u);
        ASSERT_NE(other.Extremes(0), nullptr) << "the extremes outlive the ring";
    }

    const struct {
        double now, window;
        size_t inWindow;  // of the samples at 20 ms and at `now`
    } windows[] = {
        {10.020, 10, 2}, {10.021, 10, 1}, {10.020, 9.9995, 2}, {10.020, 9.9994, 1}, {10.020, 0, 1}, {10.020, NaN, 1},
    };
    for (const auto& c : windows) {
        SCOPED_TRACE(testing::Message() << c.now << " s, window " << c.window);
        THistory h;
        h.Start();
        h.BeginPass(0.020);
        h.Record(0, 1);
        h.BeginPass(c.now);
        h.Record(0, 2);
        const THistoryWindow w = h.Last(0, c.window);
        ASSERT_EQ(w.size(), c.inWindow);
        EXPECT_EQ(w[w.size() - 1].Value, 2);
    }
}

}  // namespace

TEST(History, APlottedControlKeepsHalfAnHourInARingOfExactlyThatSize) {
    THistory h;
    h.Start();
    h.SetLong(0, true);
    // 40 minutes at the pass cadence: control 0 plotted, control 1 in view.
    const int passes = 40 * 60 * 50;
    Steady(h, passes, 20, 2);
    const THistoryWindow all = h.Last(0, 1e6);
    ASSERT_EQ(all.size(), THistory::kLongRingSize);
    EXPECT_EQ(all[all.size() - 1].Value, passes);
    EXPECT_EQ(all[0].Value, passes - THistory::kLongRingSize + 1) << "the oldest samples dropped first";
    for (size_t i = 1; i < all.size(); ++i) ASSERT_FALSE(all.GapBefore(i));
    EXPECT_EQ(h.Last(1, 1e6).size(), THistory::kRingSize) << "a control not plotted keeps its minute";
    EXPECT_EQ(h.RingBytes(), (THistory::kLongRingSize + THistory::kRingSize) * sizeof(THistorySample));
}

TEST(History, PlottingSurvivesAStartAndEndingItGivesTheHalfHourBack) {
    THistory h;
    h.SetLong(3, true);
    h.Start();
    Steady(h, 10'000, 20, 4);  // 200 s
    EXPECT_EQ(h.Last(3, 1e6).size(), 10'000u) << "plotted before the run started";
    // Out of view for longer than a minute while plotted: still kept.
    for (int i = 10'001; i <= 14'000; ++i) {
        h.BeginPass(i * 0.020);
        h.Record(3, i);
    }
    EXPECT_EQ(h.Last(3, 1e6).size(), 14'000u);
    EXPECT_EQ(h.Rings(), 1u) << "the others' rings expired";
    h.SetLong(3, false);
    const THistoryWindow minute = h.Last(3, 1e6);
    EXPECT_EQ(minute.size(), THistory::kRingSize);
    EXPECT_EQ(minute[minute.size() - 1].Value, 14'000);
    EXPECT_EQ(h.RingBytes(), THistory::kRingSize * sizeof(THistorySample));
    // Not plotted any more: expires as any other ring.
    h.BeginPass(14'000 * 0.020 + 61);
    EXPECT_EQ(h.Rings(), 0u);
    EXPECT_EQ(h.RingBytes(), 0u);
    ASSERT_NE(h.Extremes(3), nullptr);
    EXPECT_EQ(h.Extremes(3)->Max, 14'000);
}

TEST(History, AControlLeavingTheViewLosesItsSamplesUnlessPlotted) {
    THistory h;
    h.Start();
    h.SetLong(1, true);
    Steady(h, 50, 20, 2);
    h.Forget(0);
    h.Forget(1);
    h.Forget(7);  // never read: nothing to forget
    EXPECT_TRUE(h.Last(0, 60).empty());
    ASSERT_NE(h.Extremes(0), nullptr) << "its extremes stay";
    EXPECT_EQ(h.Extremes(0)->Max, 50);
    EXPECT_EQ(h.Extremes(0)->Reads, 50u);
    EXPECT_EQ(h.Last(1, 60).size(), 50u);
    EXPECT_EQ(h.Rings(), 1u);
    // Back in view: a ring again, its watch unchanged; later expiry walks a list without it.
    h.BeginPass(1.1);
    h.Record(0, 5);
    EXPECT_EQ(h.Last(0, 60).size(), 1u);
    EXPECT_DOUBLE_EQ(h.Extremes(0)->Since(), 0.020);
    h.BeginPass(100);
    EXPECT_EQ(h.Rings(), 1u);
    EXPECT_EQ(h.Last(1, 1e6).size(), 50u);
}

TEST(History, AWindowCutAtAnEarlierTimeHoldsWhatWasThenAcrossTheRingsWrap) {
    THistory h;
    h.Start();
    Steady(h, 3100, 20, 1);  // more than a ring: it has wrapped
    const THistoryWindow all = h.Last(0, 1e6);
    const uint32_t cutMs = all[all.size() - 101].Ms;
    const THistoryWindow cut = all.Until(cutMs, all[all.size() - 101].Pass);
    ASSERT_EQ(cut.size(), all.size() - 100);
    EXPECT_EQ(cut[cut.size() - 1].Ms, cutMs);
    EXPECT_EQ(cut[0].Value, all[0].Value);
    EXPECT_FALSE(cut.GapAfter()) << "as the window was at that pass";
    EXPECT_EQ(all.Until(0, 1).size(), 0u);
    EXPECT_EQ(all.Until(UINT32_MAX, h.Pass()).size(), all.size());
}

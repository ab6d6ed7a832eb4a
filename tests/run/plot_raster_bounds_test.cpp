// The traces written straight into pixels stay inside their clip and their bitmap, whatever
// the points: far outside, on the edges, a clip larger than the bitmap, thick pens at the last
// row and column. Built natively too, where the address sanitizer sees every stray write.
#include "run/plot/plot_raster.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace varnodelt;

TEST(PlotRasterBounds, WritesOnlyWithinTheClipAndTheBitmap) {
    constexpr int kW = 37, kH = 23;
    struct Case {
        const char* what;
        TRasterClip clip;
        std::vector<TPixel> points;
    };
    const Case cases[] = {
        {"a clip inside", {5, 4, 30, 20}, {{-50, -50}, {80, 60}, {0, 22}, {36, 0}, {18, 11}}},
        {"a clip beyond the bitmap", {-10, -10, 100, 100}, {{-50, 11}, {90, 11}, {36, -40}, {36, 70}, {0, 22}}},
        {"along the last row and column", {0, 0, kW, kH}, {{0, 22}, {36, 22}, {36, 0}, {36, 22}}},
        {"far away", {0, 0, kW, kH}, {{-2000000000, 5}, {2000000000, 6}, {5, -2000000000}, {6, 2000000000}}},
        {"an empty clip", {20, 10, 20, 15}, {{0, 0}, {36, 22}}},
    };
    for (const Case& c : cases)
        for (const TDash dash : {TDash::Solid, TDash::Dash, TDash::Dot, TDash::DashDot})
            for (int thickness : {1, 2, 4}) {
                // Exactly the bitmap's pixels: one more written is a sanitizer's finding.
                std::vector<uint32_t> px(kW * kH, 0);
                TStrokes s;
                s.Points = c.points;
                s.Counts = {static_cast<uint32_t>(c.points.size())};
                RasterStrokes({px.data(), kW, kW, kH}, c.clip, s, dash, 0xABCDEF, thickness);
                int inside = 0;
                for (int y = 0; y < kH; ++y)
                    for (int x = 0; x < kW; ++x) {
                        const bool within = x >= c.clip.Left && x < c.clip.Right && y >= c.clip.Top && y < c.clip.Bottom;
                        if (!within) {
                            EXPECT_EQ(px[y * kW + x], 0u) << c.what << " at " << x << "," << y;
                        }
                        inside += px[y * kW + x] != 0;
                    }
                if (c.clip.Left < c.clip.Right) {
                    EXPECT_GT(inside, 0) << c.what << ": something was drawn";
                }
            }
}

TEST(PlotRasterBounds, RowsRunningUpwardsInMemory) {
    // A bitmap kept bottom row first: the target starts at its last row and steps back.
    constexpr int kW = 8, kH = 6;
    std::vector<uint32_t> px(kW * kH, 0);
    TStrokes s{{{0, 0}, {8, 0}}, {2}};
    RasterStrokes({px.data() + kW * (kH - 1), -kW, kW, kH}, {0, 0, kW, kH}, s, TDash::Solid, 1, 2);
    for (int x = 0; x < kW; ++x) {
        EXPECT_EQ(px[(kH - 1) * kW + x], 1u) << "the top row is last in memory";
        EXPECT_EQ(px[(kH - 2) * kW + x], x == 0 ? 0u : 1u) << "the second pass a pixel lower and to the right";
    }
}

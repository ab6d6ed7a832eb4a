// The traces drawn straight into pixels against the same polylines drawn by the system with a
// one-pixel pen, once per pixel of thickness a pixel lower and to the right, clipped to a
// chart: every pixel of the bitmap equal, for every slope, direction, dash, thickness, clip
// edge, corner and break that a trace has.
#include "run/plot/plot_raster.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

using namespace varnodelt;

namespace {

constexpr int kW = 160, kH = 120;
constexpr uint32_t kPaper = 0x00FFFFFF;
// COLORREF keeps red in its lowest byte, while a 32-bit bitmap pixel keeps blue there. The same
// colour therefore needs two constants, and they must change together.
constexpr COLORREF kInk = RGB(0xD5, 0x5E, 0x00);
constexpr uint32_t kInkPixel = 0x00D55E00;

// A top-down 32-bit bitmap the system draws into, its pixels at hand.
struct TDib {
    HDC Dc = CreateCompatibleDC(nullptr);
    // Set by CreateDIBSection and owned by the bitmap: the pointer is good only until the bitmap
    // is deleted.
    uint32_t* Bits = nullptr;
    HBITMAP Bitmap = nullptr;
    HGDIOBJ Old = nullptr;
    TDib() {
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = kW;
        // A negative height makes row 0 the first in memory, so pixel (x, y) is at y * kW + x, as
        // in the buffer `Raster` fills.
        bi.bmiHeader.biHeight = -kH;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bi.bmiHeader.biCompression = BI_RGB;
        Bitmap = CreateDIBSection(Dc, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&Bits), nullptr, 0);
        Old = SelectObject(Dc, Bitmap);
    }
    ~TDib() {
        // A bitmap must not be deleted while selected into a device context, so the old one goes
        // back first.
        SelectObject(Dc, Old);
        DeleteObject(Bitmap);
        DeleteDC(Dc);
    }
    void Clear() { std::fill(Bits, Bits + kW * kH, kPaper); }
    std::vector<uint32_t> Pixels() const { return {Bits, Bits + kW * kH}; }
};

// What the window does with a pen, kept here as the reference.
void DrawWithPen(TDib& d, const RECT& clip, const TStrokes& s, TDash dash, int thickness) {
    // Indexed by the value of `TDash`, so the order must follow that enum.
    static constexpr int kStyles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT};
    // The system draws dashed styles only with pens one pixel wide. Thickness therefore comes from
    // repeating the drawing below.
    HPEN pen = CreatePen(kStyles[static_cast<int>(dash)], 1, kInk);
    const HGDIOBJ old = SelectObject(d.Dc, pen);
    // With an opaque background the gaps between dashes would be filled with the background
    // colour.
    SetBkMode(d.Dc, TRANSPARENT);
    // Saved after the pen is selected, so restoring drops the clip but leaves the pen in place.
    // The pen is then deselected before it is deleted.
    const int saved = SaveDC(d.Dc);
    // Set before the origin moves: the clip is held in device pixels, so the shifted passes are
    // cut at the same edges.
    IntersectClipRect(d.Dc, clip.left, clip.top, clip.right, clip.bottom);
    std::vector<DWORD> counts(s.Counts.begin(), s.Counts.end());
    for (int k = 0; k < thickness; ++k) {
        POINT origin;
        SetViewportOrgEx(d.Dc, k, k, &origin);
        // The cast relies on `TPixel` having the layout of POINT, two 32-bit integers, x first.
        PolyPolyline(d.Dc, reinterpret_cast<const POINT*>(s.Points.data()), counts.data(), static_cast<DWORD>(counts.size()));
        SetViewportOrgEx(d.Dc, origin.x, origin.y, nullptr);
    }
    RestoreDC(d.Dc, saved);
    SelectObject(d.Dc, old);
    DeleteObject(pen);
    // Drawing calls may be batched, so they must be finished before the pixels are read straight
    // from memory.
    GdiFlush();
}

std::vector<uint32_t> Raster(const RECT& clip, const TStrokes& s, TDash dash, int thickness) {
    // Starts as paper, like the cleared bitmap, so pixels that neither side draws compare equal
    // too.
    std::vector<uint32_t> px(kW * kH, kPaper);
    RasterStrokes({px.data(), kW, kW, kH}, {clip.left, clip.top, clip.right, clip.bottom}, s, dash, kInkPixel, thickness);
    return px;
}

// The first pixel that differs, as "x,y: system / here", or empty.
std::string FirstDifference(const std::vector<uint32_t>& gdi, const std::vector<uint32_t>& ours) {
    // Pixel 325 is reported as 5,2, since 325 = 2 * 160 + 5.
    for (int i = 0; i < kW * kH; ++i)
        if (gdi[i] != ours[i]) {
            char text[80];
            std::snprintf(text, sizeof text, "%d,%d: %06X / %06X", i % kW, i / kW, gdi[i], ours[i]);
            return text;
        }
    return "";
}

TStrokes Runs(std::initializer_list<std::vector<TPixel>> runs) {
    TStrokes s;
    for (const auto& r : runs) {
        s.Points.insert(s.Points.end(), r.begin(), r.end());
        s.Counts.push_back(static_cast<uint32_t>(r.size()));
    }
    return s;
}

constexpr TDash kDashes[] = {TDash::Solid, TDash::Dash, TDash::Dot, TDash::DashDot};

}  // namespace

TEST(PlotRaster, DrawsWhatAPenDrawsForTheShapesOfATrace) {
    struct Case {
        const char* what;
        TStrokes strokes;
        RECT clip;
    };
    // Smaller than the bitmap on every side, so ink that escapes the clip shows up as a
    // difference.
    const RECT chart{10, 8, 150, 110};
    // In the ties, the line from (20, 20) to (24, 22) passes exactly between two rows at x = 21,
    // so the rounding must agree with the system's in each direction. A polyline leaves out its
    // last pixel, which is why the lone sample is two points one pixel apart.
    const Case cases[] = {
        {"a ramp in every octant",
         Runs({{{80, 60}, {140, 70}, {80, 60}, {20, 50}, {80, 60}, {90, 100}, {80, 60}, {70, 20}, {80, 60},
                {140, 10}, {80, 60}, {20, 105}, {80, 60}, {75, 15}, {80, 60}, {85, 105}}}),
         chart},
        {"ties in every direction", Runs({{{20, 20}, {24, 22}, {20, 24}, {16, 22}, {20, 20}, {22, 24}, {24, 20}, {22, 16}, {18, 16}}}), chart},
        {"columns of a dense trace: up, down and across",
         Runs({{{30, 50}, {30, 20}, {30, 90}, {30, 60}, {31, 58}, {31, 95}, {31, 10}, {32, 40}, {33, 40}, {34, 41}}}),
         chart},
        {"logic steps", Runs({{{12, 100}, {40, 100}, {40, 12}, {90, 12}, {90, 100}, {149, 100}}}), chart},
        {"runs broken by gaps, a lone sample as a dot",
         Runs({{{15, 30}, {60, 35}}, {{62, 40}, {63, 40}}, {{70, 50}, {120, 20}, {140, 80}}}), chart},
        {"crossing the chart's edges and far beyond them",
         Runs({{{-1, 200}, {40, 50}, {100, -80}, {151, 60}, {170, 60}}, {{5, 9}, {150, 109}}}), chart},
        {"from a million pixels away, dashes in step where they come in",
         Runs({{{-1000003, 61}, {80, 50}, {120, 1000007}}, {{149, -999999}, {20, 100}}}), chart},
        {"a clip at the bitmap's own edges", Runs({{{-5, -5}, {165, 125}}, {{0, 119}, {159, 0}}}), RECT{0, 0, kW, kH}},
    };
    TDib d;
    for (const Case& c : cases)
        for (const TDash dash : kDashes)
            for (int thickness = 1; thickness <= 4; ++thickness) {
                d.Clear();
                DrawWithPen(d, c.clip, c.strokes, dash, thickness);
                EXPECT_EQ(FirstDifference(d.Pixels(), Raster(c.clip, c.strokes, dash, thickness)), "")
                    << c.what << ", dash " << static_cast<int>(dash) << ", " << thickness << " px";
            }
}

TEST(PlotRaster, DrawsWhatAPenDrawsForRandomTraces) {
    // The fixed seed and plain remainders, instead of a library distribution, give the same traces
    // on every run and platform.
    std::mt19937 random(30);
    const RECT chart{6, 5, 154, 114};
    TDib d;
    int drawn = 0;
    for (int n = 0; n < 300; ++n) {
        TStrokes s;
        const int runs = 1 + static_cast<int>(random() % 3);
        for (int r = 0; r < runs; ++r) {
            const uint32_t count = 2 + random() % 12;
            // Points reach from -10 to 169 across and from -10 to 129 down, so segments also cross
            // the clip and the bitmap's edges.
            for (uint32_t k = 0; k < count; ++k)
                s.Points.push_back({static_cast<int>(random() % 180) - 10, static_cast<int>(random() % 140) - 10});
            s.Counts.push_back(count);
        }
        // Four dashes against three thicknesses repeat every 12 traces, so 300 traces give each
        // pair 25 times.
        const TDash dash = kDashes[n % 4];
        const int thickness = 1 + n % 3;
        d.Clear();
        DrawWithPen(d, chart, s, dash, thickness);
        const std::vector<uint32_t> gdi = d.Pixels();
        drawn += static_cast<int>(std::count(gdi.begin(), gdi.end(), kInkPixel));
        ASSERT_EQ(FirstDifference(gdi, Raster(chart, s, dash, thickness)), "") << "trace " << n;
    }
    // Two blank pictures would also be equal. More than 50 inked pixels a trace on average rules
    // that out.
    EXPECT_GT(drawn, 300 * 50) << "the traces drew something";
}

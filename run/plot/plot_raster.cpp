#include "run/plot/plot_raster.h"

#include <algorithm>

namespace varnodelt {

TDashRuns DashRuns(TDash dash) {
    switch (dash) {
        case TDash::Dash: return {{18, 6, 0, 0}, 2};
        case TDash::Dot: return {{3, 3, 0, 0}, 2};
        case TDash::DashDot: return {{9, 6, 3, 6}, 4};
        case TDash::Solid: break;
    }
    return {{0, 0, 0, 0}, 0};
}

namespace {

// A dash pattern as one bit a pixel over its period; where a polyline stands in it.
struct TDashState {
    uint32_t Mask = 1;  // bit p: pixel p of the period is drawn
    int Period = 1, At = 0;
    explicit TDashState(TDash dash) {
        const TDashRuns r = DashRuns(dash);
        if (r.Count == 0) return;
        Mask = 0;
        Period = 0;
        for (int i = 0; i < r.Count; ++i)
            for (int k = 0; k < r.Runs[i]; ++k, ++Period)
                if (i % 2 == 0) Mask |= 1u << Period;
    }
    bool On() const { return (Mask >> At & 1u) != 0; }
    void Step() {
        if (++At == Period) At = 0;
    }
    void Skip(int64_t n) { At = static_cast<int>((At + n % Period) % Period); }
};

struct TPainter {
    const TRasterTarget& T;
    TRasterClip Clip;  // within the target
    uint32_t Pixel;
    int Thickness;
};

// The segment from (x0, y0) to (x1, y1) without its last pixel.
void Segment(const TPainter& p, TDashState& dash, int x0, int y0, int x1, int y1) {
    const int64_t dx = int64_t{x1} - x0, dy = int64_t{y1} - y0;
    const int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    const bool xMajor = adx >= ady;
    const int64_t major = xMajor ? adx : ady, minor = xMajor ? ady : adx;
    if (major == 0) return;
    const int sMajor = (xMajor ? dx : dy) < 0 ? -1 : 1;
    const int sMinor = (xMajor ? dy : dx) < 0 ? -1 : 1;
    const int reach = p.Thickness - 1;
    // The steps whose pixel can show: along the major axis within the clip, widened by the
    // thickness. The others only move the dash on.
    const int64_t from = xMajor ? x0 : y0;
    const int64_t lo = (xMajor ? p.Clip.Left : p.Clip.Top) - reach, hi = (xMajor ? p.Clip.Right : p.Clip.Bottom) - 1;
    int64_t first = sMajor > 0 ? lo - from : from - hi, last = sMajor > 0 ? hi - from : from - lo;
    first = std::max<int64_t>(first, 0);
    last = std::min<int64_t>(last, major - 1);
    if (first > last) {
        dash.Skip(major);
        return;
    }
    dash.Skip(first);
    // The minor offset at step i is i * minor / major rounded to the nearest pixel, a tie to the
    // smaller coordinate: down in magnitude going forwards, up going backwards.
    const int64_t twoMajor = 2 * major;
    const int64_t start = (sMinor > 0 ? major - 1 : major) + 2 * first * minor;
    int64_t m = start / twoMajor, rem = start % twoMajor;
    int64_t x = xMajor ? x0 + sMajor * first : x0 + sMinor * m;
    int64_t y = xMajor ? y0 + sMinor * m : y0 + sMajor * first;
    const int64_t n = last - first + 1;
    // Where the steps end, to tell whether all of them lie inside the clip.
    const int64_t mEnd = (start + 2 * (n - 1) * minor) / twoMajor - m;
    const int64_t xEnd = xMajor ? x + sMajor * (n - 1) : x + sMinor * mEnd;
    const int64_t yEnd = xMajor ? y + sMinor * mEnd : y + sMajor * (n - 1);
    const int64_t stepX = xMajor ? sMajor : 0, stepY = xMajor ? 0 : sMajor;
    const int64_t crossX = xMajor ? 0 : sMinor, crossY = xMajor ? sMinor : 0;
    const ptrdiff_t stride = p.T.Stride;
    const ptrdiff_t along = stepY * stride + stepX, across = crossY * stride + crossX, thick = stride + 1;
    const int64_t twoMinor = 2 * minor;
    const bool inside = std::min(x, xEnd) >= p.Clip.Left && std::max(x, xEnd) + reach < p.Clip.Right &&
                        std::min(y, yEnd) >= p.Clip.Top && std::max(y, yEnd) + reach < p.Clip.Bottom;
    if (inside) {
        uint32_t* at = p.T.Top + y * stride + x;
        for (int64_t i = 0; i < n; ++i) {
            if (dash.On())
                for (int k = 0; k < p.Thickness; ++k) at[k * thick] = p.Pixel;
            dash.Step();
            at += along;
            rem += twoMinor;
            if (rem >= twoMajor) {
                rem -= twoMajor;
                at += across;
            }
        }
        dash.Skip(major - 1 - last);
        return;
    }
    for (int64_t i = 0; i < n; ++i) {
        if (dash.On())
            for (int k = 0; k < p.Thickness; ++k) {
                const int64_t px = x + k, py = y + k;
                if (px >= p.Clip.Left && px < p.Clip.Right && py >= p.Clip.Top && py < p.Clip.Bottom)
                    p.T.Top[py * stride + px] = p.Pixel;
            }
        dash.Step();
        x += stepX;
        y += stepY;
        rem += twoMinor;
        if (rem >= twoMajor) {
            rem -= twoMajor;
            x += crossX;
            y += crossY;
        }
    }
    dash.Skip(major - 1 - last);
}

}  // namespace

void RasterStrokes(const TRasterTarget& target, const TRasterClip& clip, const TStrokes& strokes, TDash dash,
                   uint32_t pixel, int thickness) {
    if (target.Top == nullptr || thickness <= 0) return;
    const TRasterClip within{std::max(clip.Left, 0), std::max(clip.Top, 0), std::min(clip.Right, target.Width),
                             std::min(clip.Bottom, target.Height)};
    if (within.Left >= within.Right || within.Top >= within.Bottom) return;
    const TPainter p{target, within, pixel, thickness};
    size_t at = 0;
    for (const uint32_t count : strokes.Counts) {
        TDashState state(dash);  // each polyline starts its pattern anew
        for (uint32_t k = 1; k < count && at + k < strokes.Points.size(); ++k) {
            const TPixel& a = strokes.Points[at + k - 1];
            const TPixel& b = strokes.Points[at + k];
            Segment(p, state, a.X, a.Y, b.X, b.Y);
        }
        at += count;
    }
}

}  // namespace varnodelt

#include "run/plot/plot_raster.h"

#include <algorithm>
#include <cstdlib>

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

// Where a dash pattern stands: which run, how many of its pixels are left, and whether it is on.
struct TDashState {
    TDashRuns Runs;
    int Run = 0, Left = 0;
    void Restart() {
        Run = 0;
        Left = Runs.Count ? Runs.Runs[0] : 0;
    }
    bool On() const { return Runs.Count == 0 || Run % 2 == 0; }
    void Step() {
        if (Runs.Count == 0) return;
        if (--Left == 0) {
            Run = (Run + 1) % Runs.Count;
            Left = Runs.Runs[Run];
        }
    }
    // n steps at once, for a segment that shows nowhere.
    void Skip(long n) {
        if (Runs.Count == 0) return;
        int period = 0;
        for (int i = 0; i < Runs.Count; ++i) period += Runs.Runs[i];
        n %= period;
        while (n >= Left) {
            n -= Left;
            Run = (Run + 1) % Runs.Count;
            Left = Runs.Runs[Run];
        }
        Left -= static_cast<int>(n);
    }
};

struct TPainter {
    const TRasterTarget& T;
    TRasterClip Clip;  // within the target
    uint32_t Pixel;
    int Thickness;
    void Plot(int x, int y) const {
        for (int k = 0; k < Thickness; ++k) {
            const int px = x + k, py = y + k;
            if (px >= Clip.Left && px < Clip.Right && py >= Clip.Top && py < Clip.Bottom)
                T.Top[static_cast<ptrdiff_t>(py) * T.Stride + px] = Pixel;
        }
    }
};

// The segment from (x0, y0) to (x1, y1) without its last pixel.
void Segment(const TPainter& p, TDashState& dash, int x0, int y0, int x1, int y1) {
    const int dx = x1 - x0, dy = y1 - y0;
    const long adx = std::labs(dx), ady = std::labs(dy);
    const bool xMajor = adx >= ady;
    const long major = xMajor ? adx : ady, minor = xMajor ? ady : adx;
    if (major == 0) return;
    // Nothing of it shows: only the dash moves on.
    const int reach = p.Thickness - 1;
    if (std::max(x0, x1) + reach < p.Clip.Left || std::min(x0, x1) >= p.Clip.Right ||
        std::max(y0, y1) + reach < p.Clip.Top || std::min(y0, y1) >= p.Clip.Bottom) {
        dash.Skip(major);
        return;
    }
    const int sMajor = (xMajor ? dx : dy) < 0 ? -1 : 1;
    const int sMinor = (xMajor ? dy : dx) < 0 ? -1 : 1;
    // The minor offset at step i is i * minor / major rounded to the nearest pixel, a tie to the
    // smaller coordinate: down in magnitude going forwards, up going backwards.
    const long twoMajor = 2 * major;
    long rem = sMinor > 0 ? major - 1 : major;
    int m = 0;
    for (long i = 0; i < major; ++i) {
        if (dash.On()) {
            const int along = static_cast<int>(sMajor * i), across = sMinor * m;
            if (xMajor)
                p.Plot(x0 + along, y0 + across);
            else
                p.Plot(x0 + across, y0 + along);
        }
        dash.Step();
        rem += 2 * minor;
        if (rem >= twoMajor) {
            rem -= twoMajor;
            ++m;
        }
    }
}

}  // namespace

void RasterStrokes(const TRasterTarget& target, const TRasterClip& clip, const TStrokes& strokes, TDash dash,
                   uint32_t pixel, int thickness) {
    if (target.Top == nullptr || thickness <= 0) return;
    const TRasterClip within{std::max(clip.Left, 0), std::max(clip.Top, 0), std::min(clip.Right, target.Width),
                             std::min(clip.Bottom, target.Height)};
    if (within.Left >= within.Right || within.Top >= within.Bottom) return;
    const TPainter p{target, within, pixel, thickness};
    TDashState state{DashRuns(dash)};
    size_t at = 0;
    for (const uint32_t count : strokes.Counts) {
        state.Restart();
        for (uint32_t k = 1; k < count && at + k < strokes.Points.size(); ++k) {
            const TPixel& a = strokes.Points[at + k - 1];
            const TPixel& b = strokes.Points[at + k];
            Segment(p, state, a.X, a.Y, b.X, b.Y);
        }
        at += count;
    }
}

}  // namespace varnodelt

// The plot's traces drawn straight into a 32-bit bitmap's pixels, the same pixels a cosmetic
// one-pixel pen draws for the same polylines: one pixel a step along the longer axis, the last
// point of each polyline left out, a tie between two pixels going to the smaller coordinate,
// and the dash pattern starting anew with each polyline and running on across its corners.
// A thick trace is drawn as the window draws it with a pen, once more a pixel lower and to the
// right each time. Through the system, every segment costs a call's worth of clipping and
// setup; here a pixel costs a few instructions. Plain C++, no system call. Panel's thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "run/plot/plot_model.h"

namespace varnodelt {

// Pixels of 32 bits, 0x00RRGGBB, rows `Stride` pixels apart from the top row (negative: the
// rows run upwards in memory). The caller owns them.
struct TRasterTarget {
    uint32_t* Top = nullptr;
    ptrdiff_t Stride = 0;
    int Width = 0, Height = 0;
};
// Pixels drawn: Left <= x < Right, Top <= y < Bottom.
struct TRasterClip {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// The on and off runs of a cosmetic pen's dash pattern, in pixels; Solid has none.
struct TDashRuns {
    uint8_t Runs[4];
    uint8_t Count;
};
TDashRuns DashRuns(TDash dash);

// Draws every polyline of `strokes` in `pixel` (0x00RRGGBB), `thickness` times, each a pixel
// lower and to the right of the one before, within `clip` and the target.
void RasterStrokes(const TRasterTarget& target, const TRasterClip& clip, const TStrokes& strokes, TDash dash,
                   uint32_t pixel, int thickness);

}  // namespace varnodelt

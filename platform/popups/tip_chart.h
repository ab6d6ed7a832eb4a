// The small chart a tip may show under its text: a trace over a time window, as a line or as
// logic steps, broken where nothing was read. Knows nothing of hosts or components.
#pragma once

#include <windows.h>

#include <vector>

namespace platform {

// X from 0 (the window's start) to 1 (now), Y from 0 (bottom) to 1 (top).
struct TChartPoint {
    float X = 0;
    float Y = 0;
    bool GapBefore = false;  // nothing joins it to the point before
    bool operator==(const TChartPoint&) const = default;
};

struct TTipChart {
    std::vector<TChartPoint> Points;
    bool Logic = false;  // steps between two levels rather than a line
    COLORREF Back = 0;
    COLORREF Line = 0;
    bool operator==(const TTipChart&) const = default;
};

// The chart's size at `dpi`: its height, and the least width it takes.
SIZE TipChartSize(UINT dpi);
// Draws `chart` filling `r` of `dc`: the back, a frame in the line's colour, the trace inside.
void DrawTipChart(HDC dc, const RECT& r, const TTipChart& chart);

}  // namespace platform

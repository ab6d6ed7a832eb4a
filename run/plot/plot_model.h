// The arithmetic of the plot window, with no system call: the time axis and its ticks, each
// trace's vertical range, the samples of a trace brought down to at most four points a pixel
// column, the value under the cursor, the spans the user steps through and the traces' look.
// Plain C++, so that it builds and is tested anywhere. Used from the panel's thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "run/history/history.h"

namespace varnodelt {

inline constexpr size_t kMostTraces = 8;

// Time in seconds since the start, mapped onto pixel columns Left .. Left + Width - 1, always
// left to right (a mirrored window keeps its time axis as it is).
struct TTimeAxis {
    double From = 0, To = 1;
    int Left = 0, Width = 1;
    double X(double seconds) const;
    double Seconds(double x) const;
};

// The ticks of a time axis: a step of 1, 2 or 5 times a power of ten seconds, the least whose
// ticks stand at least `leastGapPx` apart, and the tick times within the axis.
struct TTicks {
    double Step = 1;
    std::vector<double> At;
};
TTicks TimeTicks(const TTimeAxis& axis, int leastGapPx);

// A trace's vertical range, Low at the chart's bottom and High at its top.
struct TRange {
    double Low = 0, High = 1;
    bool operator==(const TRange&) const = default;
};
// The range of what `window` holds between `from` and `to` seconds: its smallest and largest
// numbers with a margin of 5 % above and below, a flat trace centred in a band of its own size
// (1 for zero), a logic trace 0 and 1 with the same margins. Nothing shown: 0 to 1.
TRange FitRange(const THistoryWindow& window, double from, double to, bool logic);
// Traces whose units agree (the same unit, not empty, not logic) share the range that covers
// them all; the others keep their own. The three vectors are of the same length.
void ShareRanges(std::vector<TRange>& ranges, const std::vector<std::wstring>& units, const std::vector<bool>& logic);

struct TPixel {
    int X = 0, Y = 0;
    bool operator==(const TPixel&) const = default;
};
// Polylines for a poly-polyline call: Counts[i] points of Points run i, one after the other.
struct TStrokes {
    std::vector<TPixel> Points;
    std::vector<uint32_t> Counts;
};
// The chart's rectangle on the window, in pixels: `top` is the row of High, `bottom` of Low.
struct TChartRows {
    int Top = 0, Bottom = 1;
};
// The trace of `window` on the chart: a line for a number, steps between Low and High for a
// logic value (other than zero is high). Broken where a pass did not read the control or read
// no number. Within one pixel column it keeps the first, smallest, largest and last points, so
// that an hour's samples cost no more than the chart's width while every peak still shows.
TStrokes TraceStrokes(const THistoryWindow& window, const TTimeAxis& axis, const TChartRows& rows, const TRange& range,
                      bool logic);

// The sample that holds at `seconds`: the latest one at or before it, while the control was
// still being read then (up to a pass later when a gap follows it). None before the first, and
// none after `nowSeconds`, the latest pass: nothing is known of what comes.
std::optional<size_t> SampleAt(const THistoryWindow& window, double seconds, double nowSeconds);

// The spans the user steps through, in seconds; 0 is the whole run.
inline constexpr double kSpans[] = {1, 2, 5, 10, 20, 30, 60, 120, 300, 600, 1200, 1800};
// One step narrower (direction < 0) or wider (> 0) from `span`; wider than the last is the
// whole run (0), narrower than the whole run the widest step below `runSeconds`.
double StepSpan(double span, int direction, double runSeconds);
// The axis shown for `span` (0: the whole run) ending at `endSeconds`.
TTimeAxis AxisFor(double span, double endSeconds, double firstSeconds, int left, int width);

// A trace's look: a colour of a palette told apart by people with any colour vision, and a
// dash pattern, so that it differs from the others without colour too.
enum class TDash : uint8_t { Solid, Dash, Dot, DashDot };
struct TTraceLook {
    uint32_t Rgb;  // 0xRRGGBB
    TDash Dash;
};
TTraceLook TraceLook(size_t index);

// The tab-separated text of the samples in view: `time_s`, then one column per trace, one row
// per time a trace was read, an empty cell where a trace has no sample at that time; every
// number written so that it reads back as the same double.
std::wstring SamplesText(const std::vector<std::wstring>& names, const std::vector<THistoryWindow>& windows,
                         double from, double to);

}  // namespace varnodelt

/*
 * Turns a window of samples into chart points. An analogue trace is walked once for the range of
 * its numbers, then again, as a logic trace is from the outset, to place each sample and mark
 * where the line breaks.
 */
#include "run/history/trend.h"

#include <algorithm>
#include <cmath>

namespace varnodelt {

std::vector<platform::TChartPoint> TrendPoints(const THistoryWindow& window, uint32_t nowMs, uint32_t spanMs,
                                               bool logic) {
    double lo = 0, hi = 1;
    if (!logic) {
        lo = INFINITY;
        hi = -INFINITY;
        for (size_t i = 0; i < window.size(); ++i) {
            const double v = window[i].Value;
            // One NaN must not spoil the range. With nothing but NaN no point is made.
            if (std::isnan(v)) continue;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    }
    // Now is at the right edge, before the start too.
    const double from = static_cast<double>(nowMs) - spanMs;
    const double span = std::max<double>(1, spanMs);
    std::vector<platform::TChartPoint> points;
    points.reserve(window.size());
    bool gap = true;
    for (size_t i = 0; i < window.size(); ++i) {
        const double v = window[i].Value;
        if (std::isnan(v)) {
            gap = true;
            continue;
        }
        double y;
        if (logic) {
            y = v != 0.0 ? 1.0 : 0.0;
        } else {
            // A flat or infinite trace runs through the middle.
            y = hi > lo && std::isfinite(hi - lo) ? (v - lo) / (hi - lo) : 0.5;
            if (!std::isfinite(y)) y = v > 0 ? 1.0 : 0.0;
        }
        // With nowMs 5000 and spanMs 10000, from is -5000, so a sample at 0 ms lands at 0.5.
        const double x = (window[i].Ms - from) / span;
        points.push_back({static_cast<float>(x), static_cast<float>(y), gap || window.GapBefore(i)});
        gap = false;
    }
    return points;
}

}  // namespace varnodelt

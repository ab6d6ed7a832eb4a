// The trend a tip shows under a control's value: its samples of the last seconds as chart
// points, a logic trace (lit or dark) or a line scaled to the values seen, broken where a pass
// did not read the control. On the panel's thread.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/popups/tip_chart.h"
#include "run/history/history.h"

namespace varnodelt {

constexpr double kTrendSeconds = 10;

// The points of `window` over the `spanMs` up to `nowMs`; `logic`: a value other than zero is
// high, else the values are scaled between the smallest and the largest of the window. A value
// that is not a number leaves a gap.
std::vector<platform::TChartPoint> TrendPoints(const THistoryWindow& window, uint32_t nowMs, uint32_t spanMs,
                                               bool logic);

}  // namespace varnodelt

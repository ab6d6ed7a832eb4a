// The plain way to do a refresh pass, as a Win32 engineer would write it without the panel: a
// window of its own whose pass takes the lock once, reads the values of the controls in view,
// lets the lock go, and, where a value changed, draws that control into a kept page and shows
// the page with one blit. Its passes are timed inside the window procedure, as the panel's are.
#pragma once

#include <windows.h>

#include <vector>

#include "tests/bench/bench_support.h"

namespace bench {

struct PlainPassFigures {
    std::vector<double> unchangedUs;  // the median pass of each repeat, values unchanged
    std::vector<double> changingUs;   // the same, every value changed before each pass
};

// `inView`: the controls a pass reads; `repeats` medians of `passes` passes each, per mode.
PlainPassFigures MeasurePlainPasses(int inView, int repeats, int passes);

// min, median and max of a / b, pairwise.
Spread RatioSpread(const std::vector<double>& a, const std::vector<double>& b);

}  // namespace bench

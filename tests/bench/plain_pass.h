// The plain way to do a refresh pass, as a Win32 engineer would write it without the panel: a
// window of its own whose pass takes the lock once, reads the values of the controls in view,
// lets the lock go, and, where a value changed, draws that control into a kept page and shows
// the page with one blit. Its passes are timed inside the window procedure, as the panel's are.
// Two pictures of a changed control: an ellipse whatever its kind (the first floor, kept to be
// compared with earlier runs), and the picture the panel shows of its kind (an LED's disc, a
// digit's seven segments as polygons, a bar's frame, track and fill) with its value's text
// beside its name in the panel's font: the same job as the panel's, done the plain way.
#pragma once

#include <windows.h>

#include <vector>

#include "tests/bench/bench_support.h"

namespace bench {

struct PlainPassFigures {
    std::vector<double> unchangedUs;  // the median pass of each repeat, values unchanged
    std::vector<double> changingUs;   // the same, every value changed before each pass
    // Changing, each control drawn as its kind (empty when no kinds were given).
    std::vector<double> changingDrawnUs;
};

// `inView`: the controls a pass reads; `repeats` medians of `passes` passes each, per mode.
// `kinds`: those of the controls in view, for the floor that draws each as its kind.
PlainPassFigures MeasurePlainPasses(int inView, int repeats, int passes, const std::vector<Kind>& kinds = {});

// min, median and max of a / b, pairwise.
Spread RatioSpread(const std::vector<double>& a, const std::vector<double>& b);

}  // namespace bench

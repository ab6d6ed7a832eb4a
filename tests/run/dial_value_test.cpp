// A dial's position from a number, without a panel: linear and logarithmic scales, rounding,
// clamping, and the descriptions that give no position.
#include "run/base/dial_value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using namespace varnodelt;

namespace {

// Runs DialPositionFor over a table of scale descriptions and checks the position, or the absence
// of one, that each value gives. Description sets the four fields the rows vary and leaves the
// rest zero, so a result cannot hang on leftover values. Most rows share the three constants; the
// others build a description inline for a single edge case.
TTypeCompoDonVisual Description(double min, double max, double ecart, bool log) {
    TTypeCompoDonVisual d{};
    d.Min = min;
    d.Max = max;
    d.Ecart = ecart;
    d.LogOnOff = log ? 1 : 0;
    return d;
}

// The numbers are exact in binary, so a tie is a true tie: (-3.75 + 5) / 0.5 = 2.5 goes to the
// even 2, and -3.25 gives 3.5, which goes to 4.
const TTypeCompoDonVisual kHalves = Description(-5, 5, 0.5, false);  // -5 .. 5 in steps of 0.5
// Min and Max are powers of ten here: 1000 has the logarithm 3, half of 6, hence position 50 of
// 100.
const TTypeCompoDonVisual kDecades = Description(0, 6, 1, true);     // 1 .. 1E6 over 100 positions
const TTypeCompoDonVisual kFalling = Description(0, -6, 1, true);    // 1 .. 1E-6 over 100 positions

struct PositionCase {
    const char* what;
    TTypeCompoDonVisual d;
    int dialMin, dialMax;
    double value;
    std::optional<int> position;  // none: the value or the description gives none
};

const PositionCase kPositionCases[] = {
    {"linear, Min", kHalves, 0, 20, -5, 0},
    {"linear, a step", kHalves, 0, 20, 0, 10},
    {"linear, a half step down to even", kHalves, 0, 20, -3.75, 2},
    {"linear, a half step up to even", kHalves, 0, 20, -3.25, 4},
    {"linear, clamped above", kHalves, 0, 20, 100, 20},
    {"linear, clamped below", kHalves, 0, 20, -100, 0},
    {"linear, infinity", kHalves, 0, 20, HUGE_VAL, 20},
    {"linear, minus infinity", kHalves, 0, 20, -HUGE_VAL, 0},
    {"linear, not a number", kHalves, 0, 20, std::nan(""), std::nullopt},
    {"linear, no step", Description(0, 10, 0, false), 0, 100, 5, std::nullopt},
    {"linear, an infinite step", Description(0, 10, HUGE_VAL, false), 0, 100, 5, std::nullopt},
    {"linear, a range upside down", kHalves, 20, 0, 0, std::nullopt},
    {"linear, beyond 32 bits", Description(0, 1, 1e-12, false), 0, 2147483647, 1, 2147483647},
    {"log, the first position", kDecades, 0, 100, 1, 0},
    {"log, a middle", kDecades, 0, 100, 1000, 50},
    {"log, the last position", kDecades, 0, 100, 1e6, 100},
    {"log, above", kDecades, 0, 100, 1e7, 100},
    {"log, below one", kDecades, 0, 100, 0.5, 0},
    {"log, zero", kDecades, 0, 100, 0, 0},
    {"log, negative", kDecades, 0, 100, -3, 0},
    {"log, Max 0", Description(0, 0, 1, true), 0, 100, 10, std::nullopt},
    {"log, no factor", Description(0, 6, 0, true), 0, 100, 10, std::nullopt},
    // A negative Max turns the scale round: small values are at the top.
    {"log falling, the first position", kFalling, 0, 100, 1, 0},
    {"log falling, a middle", kFalling, 0, 100, 1e-3, 50},
    {"log falling, the last position", kFalling, 0, 100, 1e-6, 100},
    {"log falling, above one", kFalling, 0, 100, 10, 0},
    {"log falling, zero", kFalling, 0, 100, 0, 100},
    {"log falling, negative", kFalling, 0, 100, -1, 100},
};

TEST(DialPositionFor, EachScaleRoundsAndClamps) {
    // An EXPECT lets the remaining rows run after a mismatch. Comparing optionals keeps position 0
    // apart from no position, so neither can pass for the other.
    for (const PositionCase& c : kPositionCases) {
        EXPECT_EQ(DialPositionFor(c.d, c.dialMin, c.dialMax, c.value), c.position) << c.what;
    }
}

}  // namespace

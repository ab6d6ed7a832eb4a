/*
 * Converts a dial's position to its value and back, on a linear or a logarithmic scale chosen by
 * LogOnOff.
 */
#include "run/base/dial_value.h"

#include <cmath>

#include "platform/text/numbers.h"

namespace varnodelt {

double DialValueAt(const TTypeCompoDonVisual& d, int position, int dialMax) {
    const double P = position;
    const double D = dialMax;
    // Logarithmic with Max 2, Ecart 2 and dialMax 100: position 50 gives 10^1 x 2 = 20, and
    // DialPositionFor(20) returns 50.
    return d.LogOnOff ? std::pow(10.0, P * d.Max / D) * d.Ecart : platform::StepValue(P, d.Ecart, d.Min);
}

std::optional<int> DialPositionFor(const TTypeCompoDonVisual& d, int dialMin, int dialMax, double value) {
    if (std::isnan(value) || dialMax < dialMin) return std::nullopt;
    double p;
    if (d.LogOnOff) {
        if (d.Max == 0 || d.Ecart == 0 || !std::isfinite(d.Max) || !std::isfinite(d.Ecart)) return std::nullopt;
        const double ratio = value / d.Ecart;
        // At or below zero the logarithm runs to minus infinity: the lowest position.
        p = ratio > 0 ? std::log10(ratio) * dialMax / d.Max : -INFINITY;
        // A negative Max makes values shrink as the position rises, so zero lies past the highest
        // position.
        if (d.Max < 0 && ratio <= 0) p = INFINITY;
    } else {
        if (d.Ecart == 0 || !std::isfinite(d.Ecart)) return std::nullopt;
        p = (value - d.Min) / d.Ecart;
    }
    if (std::isnan(p)) return std::nullopt;
    // Clamped before the cast, as an infinite p has no int.
    if (p <= dialMin) return dialMin;
    if (p >= dialMax) return dialMax;
    const double r = platform::RoundHalfEven(p);
    return r < dialMin ? dialMin : r > dialMax ? dialMax : static_cast<int>(r);
}

}  // namespace varnodelt

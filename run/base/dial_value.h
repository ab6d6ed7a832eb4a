// A dial set from a number: the inverse of the value mapping of OnChangeRota. Shared by every
// way a person gives a dial an exact value (typed text, an assistive client's value).
#pragma once

#include <optional>

#include "boundary/host_layouts.h"

namespace varnodelt {

// The value a dial of description d sends at `position` of `dialMax` (OnChangeRota's mapping).
double DialValueAt(const TTypeCompoDonVisual& d, int position, int dialMax);

// The dial position whose value is nearest to `value` under description d (linear or stepped:
// value = P x Ecart + Min; logarithmic: value = 10^(P x Max / dialMax) x Ecart), rounded to the
// nearest position (halves to even) and clamped to dialMin..dialMax. None for a value that is
// not a number, or a description that maps every position to one value.
std::optional<int> DialPositionFor(const TTypeCompoDonVisual& d, int dialMin, int dialMax, double value);

}  // namespace varnodelt

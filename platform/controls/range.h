// The Min..Max of a control that shows a position in it (a dial, a bar).
#pragma once

#include <algorithm>

namespace platform {

// Kept ordered: an end set past the other brings the other with it.
struct TIntRange {
    int min = 0, max = 100;

    int Clamp(int v) const { return std::clamp(v, min, max); }
    // False, and nothing changed, where the end is already v.
    bool SetMin(int v) {
        if (v == min) return false;
        min = v;
        max = std::max(max, min);
        return true;
    }
    bool SetMax(int v) {
        if (v == max) return false;
        max = v;
        min = std::min(min, max);
        return true;
    }
};

}  // namespace platform

// How the panel shows its values, kept for the panel: what the user chose in its context menu.
#pragma once

namespace varnodelt {

struct TViewSettings {
    // Significant digits of a value for people: 3, 4 or 6; 0 shows it exact.
    int digits = 4;
    // Each bar, digit and LED shows its value beside its name.
    bool valuesOnFace = true;
    bool operator==(const TViewSettings&) const = default;
};

}  // namespace varnodelt

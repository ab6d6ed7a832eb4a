// What the host knows of each component's display: the kind and description its library gives,
// asked the way the panel asks (first used row with the component's library number).
#pragma once

#include <cstdint>
#include <vector>

#include "boundary/host_records.h"

namespace demohost {

struct Visual {
    bool described = false;  // the component's library has a visual description
    uint8_t kind = 0;        // 1..5 have a control
    varnodelt::TTypeCompoDonVisual d{};
};

// One per component of `components` (count `n`), from the libraries of `table`.
std::vector<Visual> DescribeComponents(varnodelt::TabLibDll* table, varnodelt::AComposant* components, size_t n,
                                       varnodelt::PTPa* parameters);

// The components of each role, in circuit order.
struct Roles {
    std::vector<size_t> switches, leds, linearDials, otherDials, digits, levelBars, tankBars;
};
Roles FindRoles(const std::vector<Visual>& visuals);

}  // namespace demohost

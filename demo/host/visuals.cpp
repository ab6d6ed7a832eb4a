/*
 * Asks each component's library for its display description, then sorts the components into roles
 * by the kind and the LogOnOff flag that came back. The roles hold indices, not copies: the
 * visuals have the order and length of the component array, so one index serves for both.
 */
#include "demo/host/visuals.h"

#include <windows.h>

namespace demohost {

using namespace varnodelt;

std::vector<Visual> DescribeComponents(TabLibDll* table, AComposant* components, size_t n, PTPa* parameters) {
    std::vector<Visual> visuals(n);
    const int64_t rows = DynArrayLength(table);
    for (size_t i = 0; i < n; ++i) {
        // A row with a zero Handle ends the used part, even when the array is longer.
        for (int64_t r = 0; r < rows && table[r].Handle != 0; ++r) {
            if (table[r].Composant != components[i].RComposant) continue;
            auto* fn = reinterpret_cast<TypeCompoVisualFn>(reinterpret_cast<void*>(
                GetProcAddress(reinterpret_cast<HMODULE>(table[r].Handle), "TypeCompoVisual")));
            if (fn != nullptr) {
                AComposant copy = components[i];  // a library may scribble on what it is handed
                visuals[i].described = true;
                visuals[i].kind = fn(&copy, &visuals[i].d, parameters);
            }
            // The first matching row decides, even if its library lacks the export; the component
            // then keeps kind 0 and described false.
            break;
        }
    }
    return visuals;
}

Roles FindRoles(const std::vector<Visual>& visuals) {
    Roles roles;
    for (size_t i = 0; i < visuals.size(); ++i) {
        const Visual& v = visuals[i];
        switch (v.kind) {
            case KindCheckBox: roles.switches.push_back(i); break;
            case KindLed: roles.leds.push_back(i); break;
            case KindDial:
                // A dial without range gets no control.
                if (v.d.Max - v.d.Min > 0) (v.d.LogOnOff ? roles.otherDials : roles.linearDials).push_back(i);
                break;
            case KindSegments: roles.digits.push_back(i); break;
            case KindBar: (v.d.LogOnOff ? roles.tankBars : roles.levelBars).push_back(i); break;
            default: break;
        }
    }
    return roles;
}

}  // namespace demohost

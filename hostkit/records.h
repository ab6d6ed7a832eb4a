// Host records as a host fills them: a row of the plug-in table, a component, the visual
// description a component library gives back.
#pragma once

#include <cstdint>

#include "boundary/host_records.h"

namespace hostkit {

// Texts longer than their field are cut; every other field is zero.
varnodelt::TabLibDll Row(const wchar_t* name, uint64_t handle, uint32_t composant = 0, uint16_t operat = 0);
varnodelt::AComposant Component(uint32_t rcomposant, const wchar_t* type, uint16_t rang, uint16_t key = 0);
varnodelt::TTypeCompoDonVisual Visual(double min, double max, int32_t couleur = 0, int32_t taux = 0,
                                      double ecart = 0, bool logOnOff = false, const wchar_t* unit = L"",
                                      bool outValL = false);

}  // namespace hostkit

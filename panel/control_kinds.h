// The builders of the five kinds of control, one per component.
#pragma once

#include <cstdint>

#include "boundary/host_records.h"

namespace varnodelt {

class TFenVarnodelt;

// Builds component i's control of `kind` (1..5) and its labels at the layout cursor, writes
// its first TypeEnvCtrl, and advances the cursor by the control's height + 1. A dial may adjust
// d (its step) and writes it to TabVisu again. Range errors leave as platform::ERangeError, the
// control being made not added; a cursor, edge or label Left beyond 32 bits is one too.
void BuildControl(TFenVarnodelt& panel, int i, uint8_t kind, TTypeCompoDonVisual& d, FloatToStrElcFn floatToStrElc,
                  int32_t& cursor);

// A dial's number text: FloatToStrElc's when OutValL is set, else the general number text.
std::wstring DialNumberText(const TTypeCompoDonVisual& d, FloatToStrElcFn floatToStrElc, double value);

}  // namespace varnodelt

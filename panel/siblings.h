// Functions of the sibling libraries, found by name in the modules the host's table gives, at
// the moment of use.
#pragma once

#include <string>

#include "boundary/host_records.h"

namespace varnodelt {

// In the maths library MathLib; nullptr when it (or MathLib) is absent.
FloatToStrElcFn FindFloatToStrElc();
MathLockFn FindMathLock();
// In the component library with this module handle; nullptr when absent.
TypeCompoVisualFn FindTypeCompoVisual(uint64_t module);

// The text FloatToStrElc makes of `value`: a buffer of 5000 UTF-16 units of this library's own,
// zeroed before the call, read up to its first zero or all 5000 units, and freed after.
std::wstring ElcText(FloatToStrElcFn floatToStrElc, double value);

}  // namespace varnodelt

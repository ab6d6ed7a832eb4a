// Functions of the sibling libraries, found by name in the modules the host's table gives, at
// the moment of use, and called under a handler of structured exceptions: an access violation or
// a RaiseException inside one comes back as platform::EExternalException, which takes the path
// of every other failure (the entry fails, or the handler ends).
#pragma once

#include <string>

#include "boundary/host_records.h"

namespace varnodelt {

// In the maths library MathLib; nullptr when it (or MathLib) is absent.
FloatToStrElcFn FindFloatToStrElc();
MathLockFn FindMathLock();
// In the component library with this module handle; nullptr when absent.
TypeCompoVisualFn FindTypeCompoVisual(uint64_t module);

// TypeCompoVisual and MathLock, called. What they are given stays the caller's.
uint8_t CallTypeCompoVisual(TypeCompoVisualFn typeCompoVisual, AComposant* component,
                            TTypeCompoDonVisual* description, PTPa* parameters);
HANDLE CallMathLock(MathLockFn mathLock);

// The text FloatToStrElc makes of `value`: a buffer of 5000 UTF-16 units of this library's own,
// zeroed before the call, read up to its first zero or all 5000 units, and freed after.
std::wstring ElcText(FloatToStrElcFn floatToStrElc, double value);

}  // namespace varnodelt

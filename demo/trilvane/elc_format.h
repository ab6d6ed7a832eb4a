// Engineering number texts: a value with three significant digits and an SI prefix, the way a
// circuit's values are read out (4.7k, 220m, 1.5p).
#pragma once

#include <cstdint>
#include <string>

namespace trilvane {

// The text of `value`: at most three significant digits, trailing zeros dropped, '.' as the
// decimal separator whatever the locale, and one of the prefixes p n µ m k M G (µ is U+00B5, the
// micro sign). Values whose prefix would lie outside p..G are written in scientific form
// ("1.5e-15", "3.3e12"); zero is "0", not-a-number "NaN", the infinities "Inf" and "-Inf".
std::wstring ElcText(double value);

// ElcText into a caller's buffer of `capacity` units, terminating zero included: a text that
// does not fit is cut; capacity <= 0 (or no buffer) writes nothing.
void WriteElcText(double value, wchar_t* buffer, int32_t capacity);

}  // namespace trilvane

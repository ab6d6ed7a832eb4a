// A value as a person reads it on the panel: a few significant digits, an SI prefix and the
// component's unit ("4.7 kΩ"). Knows nothing of windows, so that it builds and is fuzzed natively.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Words for values that are not numbers, from the string table.
struct TNumberWords {
    std::wstring notANumber, plusInfinity, minusInfinity;
};

// The digits the panel shows when the user has chosen none.
constexpr int kDefaultDigits = 4;

// The blank between the number and its prefix or unit: a no-break space, so that a wrapped line
// never parts a number from its unit. The value reader takes it as any other blank.
constexpr wchar_t kNumberUnitBlank = 0x00A0;

// A value for people: m × 10^(3k), 1 ≤ |m| < 1000, m rounded to `digits` significant digits
// (3, 4 or 6; at most 17) with trailing zeros dropped, then the blank, the SI prefix
// (p n µ m k M G T) and `unit` ("4.7 kΩ", "160.4 m", "1 k", "0"). Beyond the prefixes the form
// is d.ddd E±x, with the unit after the blank. Rounding is of the digits the exact form shows,
// halves away from zero, so that the two forms agree ("9.9995" at 4 digits is "10").
// digits ≤ 0 = exact: the shortest text that reads back as the same Double, without prefix.
// `decimal` is the user's locale separator. Negative zero shows as "0".
std::wstring FormatForPeople(double v, std::wstring_view unit, int digits, wchar_t decimal,
                             const TNumberWords& words);

}  // namespace platform

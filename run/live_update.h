// The live display: segment codes of a seven-segment component turned into the digit shown.
#pragma once

#include <cstdint>
#include <string>

namespace varnodelt {

struct SegDigit {
    uint64_t Code;
    wchar_t Digit;
};
// Searched in this order; bit 3 (value 8) is the decimal point and never part of a code.
extern const SegDigit SegDigits[10];

// The digit of code x (empty when no row matches) and whether its point bit is set.
std::wstring SegToDigit(uint64_t x, bool& dp);

}  // namespace varnodelt

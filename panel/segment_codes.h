// The segment codes a seven-segment component writes, and the digit each shows.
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

// The digit that a segment code shows (with the decimal separator for its point), or the code in
// hexadecimal where it shows none.
std::wstring SegmentText(uint64_t code);

}  // namespace varnodelt

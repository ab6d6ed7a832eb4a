#include "panel/segment_codes.h"

#include <cstdio>

#include "platform/text/sysutils.h"

namespace varnodelt {

// No row may contain bit value 8, which SegToDigit clears before comparing.
const SegDigit SegDigits[10] = {
    {0xB7, L'0'}, {0x06, L'1'}, {0x75, L'2'}, {0x57, L'3'}, {0xC6, L'4'},
    {0xD5, L'5'}, {0xF4, L'6'}, {0x07, L'7'}, {0xF7, L'8'}, {0xC7, L'9'},
};

std::wstring SegToDigit(uint64_t x, bool& dp) {
    // 0x0E sets dp and leaves 0x06, digit 1.
    dp = (x & 8) != 0;
    const uint64_t y = x & ~uint64_t{8};
    for (const SegDigit& row : SegDigits)
        if (row.Code == y) return std::wstring(1, row.Digit);
    return {};
}

std::wstring SegmentText(uint64_t code) {
    bool dp = false;
    std::wstring s = SegToDigit(code, dp);
    if (s.empty()) {
        wchar_t hex[24];
        swprintf(hex, 24, L"0x%llX", static_cast<unsigned long long>(code));
        return hex;
    }
    if (dp) s += platform::DecimalSeparator();
    return s;
}

}  // namespace varnodelt

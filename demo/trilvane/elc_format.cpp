#include "demo/trilvane/elc_format.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace trilvane {

namespace {

// Prefixes by thousands, from 10^-12 to 10^9.
constexpr const wchar_t* kPrefixes[] = {L"p", L"n", L"\u00B5", L"m", L"", L"k", L"M", L"G"};
constexpr int kLowestExponent = -12;
constexpr int kHighestExponent = 9;

// Digits without trailing zeros, the point placed after `integerDigits` of them.
std::wstring PlaceDigits(const char* digits, int integerDigits) {
    std::wstring text(digits, digits + integerDigits);
    std::wstring fraction(digits + integerDigits, digits + std::strlen(digits));
    while (!fraction.empty() && fraction.back() == L'0') fraction.pop_back();
    if (!fraction.empty()) text += L'.' + fraction;
    return text;
}

}  // namespace

std::wstring ElcText(double value) {
    if (std::isnan(value)) return L"NaN";
    if (std::isinf(value)) return value < 0 ? L"-Inf" : L"Inf";
    if (value == 0) return L"0";  // also -0: no sign on nothing

    // The C library rounds to three significant digits correctly, carries included
    // (999.7 -> 1.00e+03), so the exponent is taken after the rounding.
    char e[32];
    std::snprintf(e, sizeof e, "%.2e", std::fabs(value));
    const char digits[4] = {e[0], e[2], e[3], 0};
    const int exponent = std::atoi(e + 5);

    std::wstring text = value < 0 ? L"-" : L"";
    if (exponent < kLowestExponent || exponent >= kHighestExponent + 3) {
        text += PlaceDigits(digits, 1);
        text += L'e' + std::to_wstring(exponent);
        return text;
    }
    // Floor division: -1 belongs to the milli group, not to the units.
    const int group = (exponent >= 0 ? exponent / 3 : -((-exponent + 2) / 3)) * 3;
    text += PlaceDigits(digits, exponent - group + 1);
    text += kPrefixes[(group - kLowestExponent) / 3];
    return text;
}

void WriteElcText(double value, wchar_t* buffer, int32_t capacity) {
    if (buffer == nullptr || capacity <= 0) return;
    const std::wstring text = ElcText(value);
    const size_t n = text.size() < static_cast<size_t>(capacity) ? text.size() : static_cast<size_t>(capacity) - 1;
    std::wmemcpy(buffer, text.data(), n);
    buffer[n] = L'\0';
}

}  // namespace trilvane

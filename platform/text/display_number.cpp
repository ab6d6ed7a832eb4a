#include "platform/text/display_number.h"

#include <charconv>
#include <cmath>
#include <string>

namespace platform {

namespace {

constexpr int kMostDigits = 17;  // enough for any Double to read back
constexpr int kFirstPrefix = -4;  // p
constexpr wchar_t kPrefixes[] = {L'p', L'n', 0x00B5, L'm', 0, L'k', L'M', L'G', L'T'};
constexpr int kLastPrefix = kFirstPrefix + static_cast<int>(std::size(kPrefixes)) - 1;

// The significant digits of |v| > 0 without trailing zeros, |v| = 0.d₁d₂… × 10^(exponent + 1).
struct Digits {
    std::string digits;
    int exponent = 0;
};

// The shortest digits that read back as v, exactly as the exact form shows them.
Digits ShortestDigits(double v) {
    char buf[64];
    const char* const end = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific).ptr;
    Digits d;
    const char* p = buf;
    for (; p != end && *p != 'e'; ++p)
        if (*p != '.') d.digits += *p;
    if (p != end) std::from_chars(p + 1 + (p[1] == '+'), end, d.exponent);
    while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
    return d;
}

// Rounds to `count` significant digits, halves away from zero; a carry past the first digit
// raises the exponent ("9995" to 3 digits is "1" one power up).
void RoundTo(Digits& d, size_t count) {
    if (d.digits.size() <= count) return;
    const bool up = d.digits[count] >= '5';
    d.digits.resize(count);
    if (up) {
        size_t i = count;
        while (i > 0 && d.digits[i - 1] == '9') d.digits[--i] = '0';
        if (i == 0) {
            d.digits.insert(d.digits.begin(), '1');
            d.digits.pop_back();
            ++d.exponent;
        } else {
            ++d.digits[i - 1];
        }
    }
    while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
}

// The digits with `whole` of them before the separator, zeros filling up to it.
void AppendMantissa(std::wstring& out, const std::string& digits, int whole, wchar_t decimal) {
    if (whole <= 0) {
        out += L'0';
        out += decimal;
        out.append(static_cast<size_t>(-whole), L'0');
        for (char c : digits) out += static_cast<wchar_t>(c);
        return;
    }
    for (int i = 0; i < whole; ++i)
        out += i < static_cast<int>(digits.size()) ? static_cast<wchar_t>(digits[static_cast<size_t>(i)]) : L'0';
    if (static_cast<int>(digits.size()) > whole) {
        out += decimal;
        for (size_t i = static_cast<size_t>(whole); i < digits.size(); ++i) out += static_cast<wchar_t>(digits[i]);
    }
}

void AppendExponent(std::wstring& out, int exponent) {
    out += L'E';
    out += std::to_wstring(exponent);
}

// The blank and what follows the number, when anything does.
void AppendTail(std::wstring& out, wchar_t prefix, std::wstring_view unit) {
    if (prefix == 0 && unit.empty()) return;
    out += kNumberUnitBlank;
    if (prefix != 0) out += prefix;
    out += unit;
}

int FloorDiv3(int n) { return n >= 0 ? n / 3 : -((-n + 2) / 3); }

}  // namespace

std::wstring FormatForPeople(double v, std::wstring_view unit, int digits, wchar_t decimal,
                             const TNumberWords& words) {
    if (std::isnan(v)) return words.notANumber;
    if (std::isinf(v)) return v > 0 ? words.plusInfinity : words.minusInfinity;
    std::wstring out;
    if (v == 0) {
        out += L'0';
        AppendTail(out, 0, unit);
        return out;
    }
    if (v < 0) out += L'-';
    Digits d = ShortestDigits(v);

    if (digits <= 0) {
        // The exact form: fixed notation while it stays short, as the run time's general text.
        if (d.exponent >= 15 || d.exponent < -4) {
            AppendMantissa(out, d.digits, 1, decimal);
            AppendExponent(out, d.exponent);
        } else {
            AppendMantissa(out, d.digits, d.exponent + 1, decimal);
        }
        AppendTail(out, 0, unit);
        return out;
    }

    RoundTo(d, static_cast<size_t>(digits < kMostDigits ? digits : kMostDigits));
    const int k = FloorDiv3(d.exponent);
    if (k < kFirstPrefix || k > kLastPrefix) {
        AppendMantissa(out, d.digits, 1, decimal);
        AppendExponent(out, d.exponent);
        AppendTail(out, 0, unit);
        return out;
    }
    AppendMantissa(out, d.digits, d.exponent - 3 * k + 1, decimal);
    AppendTail(out, kPrefixes[k - kFirstPrefix], unit);
    return out;
}

}  // namespace platform

#include "run/aids/value_text.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>

#include "platform/text/reading_order.h"

namespace varnodelt {

namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == 0x00A0 || c == 0x202F; }
bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

std::wstring_view Trim(std::wstring_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// The power of ten of an SI prefix; 0 for none.
int PrefixPower(wchar_t c) {
    switch (c) {
        case L'p': return -12;
        case L'n': return -9;
        case 0x00B5:  // micro sign
        case 0x03BC:  // Greek mu
        case L'u': return -6;
        case L'm': return -3;
        case L'k': return 3;
        case L'M': return 6;
        case L'G': return 9;
        case L'T': return 12;
        default: return 0;
    }
}

struct Number {
    std::string Ascii;  // sign, digits, '.', digits: what from_chars reads
    long long Exponent = 0;
    size_t Length = 0;  // units of the text it took
};

// The number at the start of s; nullopt when s does not start with one.
std::optional<Number> LeadingNumber(std::wstring_view s, wchar_t separator) {
    Number n;
    size_t i = 0;
    if (i < s.size() && (s[i] == L'+' || s[i] == L'-' || s[i] == 0x2212)) {
        if (s[i] != L'+') n.Ascii += '-';
        ++i;
    }
    bool digits = false;
    for (; i < s.size() && IsDigit(s[i]); ++i, digits = true) n.Ascii += static_cast<char>(s[i]);
    if (i < s.size() && s[i] == separator) {
        n.Ascii += '.';
        for (++i; i < s.size() && IsDigit(s[i]); ++i, digits = true) n.Ascii += static_cast<char>(s[i]);
    }
    if (!digits) return std::nullopt;
    // An e not followed by digits is no exponent: it may begin the unit ("eV").
    if (i < s.size() && (s[i] == L'e' || s[i] == L'E')) {
        size_t j = i + 1;
        bool negative = false;
        if (j < s.size() && (s[j] == L'+' || s[j] == L'-' || s[j] == 0x2212)) negative = s[j++] != L'+';
        if (j < s.size() && IsDigit(s[j])) {
            long long e = 0;
            for (; j < s.size() && IsDigit(s[j]); ++j)
                if (e < 100000) e = e * 10 + (s[j] - L'0');
            n.Exponent = negative ? -e : e;
            i = j;
        }
    }
    n.Length = i;
    return n;
}

// A number n x 10^power as d.ddd x 10^Exponent: its significant digits without leading or
// trailing zeros (none for zero).
struct Magnitude {
    std::string Digits;
    long long Exponent = 0;
};

Magnitude MagnitudeOf(const Number& n, long long power) {
    Magnitude m;
    long long before = 0, zeros = 0;  // digits before the point; zeros before the first other
    bool point = false;
    for (char c : n.Ascii) {
        if (c == '-') continue;
        if (c == '.') {
            point = true;
            continue;
        }
        if (!point) ++before;
        if (m.Digits.empty() && c == '0')
            ++zeros;
        else
            m.Digits += c;
    }
    while (!m.Digits.empty() && m.Digits.back() == '0') m.Digits.pop_back();
    m.Exponent = power + before - zeros - 1;
    return m;
}

// Beyond the largest Double (1.7976931348623157E308) but below 1.797693134862325E308, a number
// shows in the general text of 15 digits as the largest Double does, 1.79769313486232E308: it is
// that Double, so that every value's text reads back. So is a number whose digits are the
// largest Double's rounded to as many digits, halves up, as the display for people writes it
// ("1.8E308", "1.798E308").
bool ShownAsLargest(const Magnitude& m) {
    constexpr std::string_view kBound = "1797693134862325";  // x 10^308, not included
    constexpr std::string_view kLargest = "17976931348623157";
    if (m.Exponent != 308) return false;
    std::string digits = m.Digits;
    digits.resize(std::max(digits.size(), kBound.size()), '0');
    if (std::string_view(digits).substr(0, kBound.size()) < kBound) return true;
    const size_t count = m.Digits.size();
    if (count == 0 || count >= kLargest.size()) return false;
    std::string rounded(kLargest.substr(0, count));
    if (kLargest[count] >= '5') {
        size_t i = count;
        while (i > 0 && rounded[i - 1] == '9') rounded[--i] = '0';
        if (i == 0) return false;  // a carry to 10^309: no Double is shown so
        ++rounded[i - 1];
    }
    while (!rounded.empty() && rounded.back() == '0') rounded.pop_back();
    return rounded == m.Digits;
}

}  // namespace

TypedValue ReadTypedValue(std::wstring_view typed, std::wstring_view unit, wchar_t separator) {
    // The field of a right-to-left language holds the number inside an isolate, and its user may
    // type marks of direction: neither is part of the number.
    const std::wstring plain = platform::WithoutBidiControls(typed);
    std::wstring_view text = Trim(plain);
    unit = Trim(unit);
    if (text.empty()) return {std::nullopt, TRefusal::Empty, L""};
    const std::optional<Number> number = LeadingNumber(text, separator);
    const wchar_t other = separator == L'.' ? L',' : L'.';
    if (!number) return {std::nullopt, TRefusal::NotANumber, std::wstring(text)};
    std::wstring_view rest = Trim(text.substr(number->Length));
    if (!rest.empty() && rest.front() == other && number->Length < text.size() && text[number->Length] == other)
        return {std::nullopt, TRefusal::OtherSeparator, L""};

    long long power = number->Exponent;
    if (!rest.empty() && rest != unit) {
        const int p = PrefixPower(rest.front());
        const std::wstring_view after = Trim(rest.substr(1));
        if (p == 0 || (!after.empty() && after != unit))
            return {std::nullopt, TRefusal::NotPrefixOrUnit, std::wstring(rest)};
        power += p;
    }
    // The prefix goes into the decimal exponent: "4.7k" is read as 4.7e3, exactly.
    const std::string ascii = number->Ascii + "e" + std::to_string(power);
    double value = 0;
    const auto [end, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    if (error == std::errc::result_out_of_range) {
        // Below the smallest Double the value is zero; above the largest there is none, but for
        // the largest Double's own text.
        const Magnitude m = MagnitudeOf(*number, power);
        if (m.Digits.empty() || m.Exponent < 0) return {0.0, TRefusal::None, L""};
        if (ShownAsLargest(m)) return {number->Ascii[0] == '-' ? -DBL_MAX : DBL_MAX, TRefusal::None, L""};
        return {std::nullopt, TRefusal::TooLarge, std::wstring(text)};
    }
    if (error != std::errc() || end != ascii.data() + ascii.size())
        return {std::nullopt, TRefusal::NotANumber, std::wstring(text)};
    return {value, TRefusal::None, L""};
}

TypedValue ReadDialText(std::wstring_view text, std::wstring_view unit, wchar_t separator, bool labelPoint) {
    TypedValue typed = ReadTypedValue(text, unit, separator);
    if (labelPoint && separator != L'.' && typed.Refusal == TRefusal::OtherSeparator)
        return ReadTypedValue(text, unit, L'.');
    return typed;
}

}  // namespace varnodelt

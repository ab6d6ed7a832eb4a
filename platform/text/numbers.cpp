#include "platform/text/numbers.h"

#include <charconv>
#include <climits>
#include <cmath>

namespace platform {

namespace {

constexpr int kPrecision = 15;

}  // namespace

std::wstring FloatToStr(double value, wchar_t sep) {
    std::wstring out;
    AppendFloatText(out, value, sep);
    return out;
}

void AppendFloatText(std::wstring& out, double value, wchar_t sep) {
    if (std::isnan(value)) return void(out += L"NAN");
    if (std::isinf(value)) return void(out += value > 0 ? L"INF" : L"-INF");
    // Negative zero prints as plain zero: the sign of nothing carries no meaning on a panel.
    if (value == 0) return void(out += L'0');

    // Exactly rounded to 15 significant digits, independent of the C locale: d.dddddddddddddde±x.
    char buf[64];
    const char* const end = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific,
                                          kPrecision - 1).ptr;
    const char* p = buf;
    if (*p == '-') {
        out += L'-';
        ++p;
    }
    char digits[kPrecision];
    size_t count = 0;
    for (; *p != 'e'; ++p)
        if (*p != '.') digits[count++] = *p;
    int exponent = 0;
    std::from_chars(p + 1 + (p[1] == '+'), end, exponent);
    while (count > 1 && digits[count - 1] == '0') --count;

    // Fixed notation while the integer part fits the precision and the value is above 1E-5.
    if (exponent >= kPrecision || exponent < -4) {
        out += static_cast<wchar_t>(digits[0]);
        if (count > 1) {
            out += sep;
            for (size_t i = 1; i < count; ++i) out += static_cast<wchar_t>(digits[i]);
        }
        out += L'E';
        out += std::to_wstring(exponent);
        return;
    }
    if (exponent >= 0) {
        const size_t intDigits = static_cast<size_t>(exponent) + 1;
        for (size_t i = 0; i < intDigits; ++i) out += i < count ? static_cast<wchar_t>(digits[i]) : L'0';
        if (count > intDigits) {
            out += sep;
            for (size_t i = intDigits; i < count; ++i) out += static_cast<wchar_t>(digits[i]);
        }
    } else {
        out += L'0';
        out += sep;
        out.append(static_cast<size_t>(-exponent - 1), L'0');
        for (size_t i = 0; i < count; ++i) out += static_cast<wchar_t>(digits[i]);
    }
}

double RoundHalfEven(double value) {
    if (!std::isfinite(value)) return value;
    // On the magnitude, floor and the fraction are exact (the difference of two doubles within a
    // factor of two), so the rounding mode never enters; at 2^52 and above every double is whole.
    const double a = std::fabs(value);
    const double f = std::floor(a);
    const double frac = a - f;
    const double r = frac > 0.5 || (frac == 0.5 && std::fmod(f, 2.0) != 0) ? f + 1 : f;
    return std::copysign(r, value);
}

int RoundToInt32(double value) {
    if (!std::isfinite(value)) throw ERangeError();
    const double r = RoundHalfEven(value);
    if (r < static_cast<double>(INT_MIN) || r > static_cast<double>(INT_MAX)) throw ERangeError();
    return static_cast<int>(r);
}

double StepValue(double position, double step, double origin) {
    const double v = position * step + origin;
    if (std::isfinite(v)) return v;
    // In halves, which are exact this near the top: the product no longer overflows.
    return 2 * (position * (step / 2) + origin / 2);
}

int TruncToInt32(double value) {
    if (!std::isfinite(value)) throw ERangeError();
    double t = std::trunc(value);
    if (t < static_cast<double>(INT_MIN) || t > static_cast<double>(INT_MAX)) throw ERangeError();
    return static_cast<int>(t);
}

}  // namespace platform

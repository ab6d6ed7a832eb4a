// Every Double, by its bit pattern, at each count of digits, either separator and a unit or
// none: the text for people reads back, through the reader a user types into, to a value within
// half a unit of its last digit (the exact form to the same Double); its number is m × 10^(3k)
// with 1 ≤ |m| < 1000, or beyond the prefixes d.ddd E±x; what is not a number is its word. Any
// other outcome, or a fault the sanitizers see, stops the round.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/text/display_number.h"
#include "run/aids/value_text.h"

using namespace varnodelt;

namespace {

const platform::TNumberWords kWords{L"not a number", L"plus infinity", L"minus infinity"};
const wchar_t* const kUnits[] = {L"", L"V", L"\u03A9", L"m", L"eV", L"mA", L"T", L"Hz"};
const int kDigits[] = {0, 3, 4, 6};

// The significant digits the number shows, before its exponent.
int SignificantDigits(std::wstring_view number) {
    std::wstring digits;
    for (wchar_t c : number) {
        if (c == L'E') break;
        if (c >= L'0' && c <= L'9' && !(digits.empty() && c == L'0')) digits += c;
    }
    while (!digits.empty() && digits.back() == L'0') digits.pop_back();
    return static_cast<int>(digits.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint64_t bits = 0;
    std::memcpy(&bits, data, size < 8 ? size : 8);
    const uint8_t how = size > 8 ? data[8] : 0;
    double x;
    std::memcpy(&x, &bits, sizeof x);
    const wchar_t separator = how & 1 ? L',' : L'.';
    const int digits = kDigits[(how >> 1) % std::size(kDigits)];
    const std::wstring unit = kUnits[(how >> 3) % std::size(kUnits)];

    const std::wstring shown = platform::FormatForPeople(x, unit, digits, separator, kWords);
    if (std::isnan(x)) return shown == kWords.notANumber ? 0 : (std::abort(), 0);
    if (std::isinf(x)) return shown == (x > 0 ? kWords.plusInfinity : kWords.minusInfinity) ? 0 : (std::abort(), 0);

    const TypedValue read = ReadTypedValue(shown, unit, separator);
    if (!read.Value || read.Refusal != TRefusal::None) std::abort();
    const double r = *read.Value;
    if (x == 0) return r == 0 ? 0 : (std::abort(), 0);
    if (std::signbit(r) != std::signbit(x)) std::abort();
    if (digits == 0) return r == x ? 0 : (std::abort(), 0);

    // The number's part, before the blank; its own digits and magnitude.
    const std::wstring number = shown.substr(0, shown.find(platform::kNumberUnitBlank));
    if (SignificantDigits(number) > digits) std::abort();
    const TypedValue m = ReadTypedValue(number, L"", separator);
    if (!m.Value) std::abort();
    const long double mantissa = std::fabs(static_cast<long double>(*m.Value));
    const bool exponentForm = number.find(L'E') != std::wstring::npos;
    if (exponentForm) {
        // Below the prefixes or above them; its own digits between 1 and 10.
        if (!(std::fabs(r) < 1e-12 || std::fabs(r) >= 1e15)) std::abort();
        const std::wstring lead = number.substr(0, number.find(L'E'));
        const long double d = std::fabs(static_cast<long double>(*ReadTypedValue(lead, L"", separator).Value));
        if (!(d >= 1 && d < 10)) std::abort();
    } else if (!(mantissa >= 1 && mantissa < 1000)) {
        std::abort();
    }

    // Half a unit of the last digit, at the shown value's power of ten (a carry raises it), and
    // the steps of the Double itself that reading and the shortest digits may each add.
    const long double a = std::fabs(static_cast<long double>(x)), b = std::fabs(static_cast<long double>(r));
    const long double power = std::floor(std::log10(a > b ? a : b));
    const long double half = 0.5L * std::pow(10.0L, power - digits + 1);
    const long double ulp = std::fabs(static_cast<long double>(std::nextafter(std::fabs(r), HUGE_VAL)) - b);
    const long double error = std::fabs(static_cast<long double>(r) - static_cast<long double>(x));
    if (!(error <= half * (1 + 1e-12L) + 2 * ulp)) std::abort();
    return 0;
}

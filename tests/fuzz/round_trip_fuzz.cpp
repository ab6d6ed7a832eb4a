// Every Double, by its bit pattern: its general text, in either separator and with a unit or
// none, reads back to a value with the same text and sign; a text of no number is refused with
// a reason. Any other outcome, or a fault the sanitizers see, stops the round.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/text/numbers.h"
#include "run/aids/value_text.h"

using namespace varnodelt;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint64_t bits = 0;
    std::memcpy(&bits, data, size < 8 ? size : 8);
    const uint8_t how = size > 8 ? data[8] : 0;
    double x;
    std::memcpy(&x, &bits, sizeof x);
    const wchar_t separator = how & 1 ? L',' : L'.';
    const std::wstring unit = how & 2 ? L"\u03A9" : L"";

    const std::wstring shown = platform::FloatToStr(x, separator);
    const TypedValue read = ReadTypedValue(unit.empty() ? shown : shown + L" " + unit, unit, separator);
    if (!std::isfinite(x)) {
        if (read.Value || (read.Refusal == varnodelt::TRefusal::None)) std::abort();
        return 0;
    }
    if (!read.Value || !(read.Refusal == varnodelt::TRefusal::None)) std::abort();
    if (platform::FloatToStr(*read.Value, separator) != shown) std::abort();
    if (x != 0 && std::signbit(*read.Value) != std::signbit(x)) std::abort();
    return 0;
}

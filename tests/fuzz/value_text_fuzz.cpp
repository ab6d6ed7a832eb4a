// The reader over any text: the first byte picks the separator, the dial's unit and whether its
// label is the maths library's; each two bytes after it make one UTF-16 code unit. A text is read
// or refused with a reason, never both; a value read is a finite number whose own text reads back
// to it. Any other outcome, or a fault the sanitizers see, stops the round.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/text/numbers.h"
#include "run/aids/value_text.h"

using namespace varnodelt;

namespace {

const wchar_t* const kUnits[] = {L"", L"V", L"\u03A9", L"m", L"eV", L"k\u03A9", L"\u00B5A", L" Hz "};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const wchar_t separator = data[0] & 1 ? L',' : L'.';
    const std::wstring unit = kUnits[(data[0] >> 1) % std::size(kUnits)];
    std::wstring text;
    for (size_t i = 1; i + 1 < size; i += 2) text += static_cast<wchar_t>(data[i] | data[i + 1] << 8);

    const TypedValue read = ReadTypedValue(text, unit, separator);
    if (read.Value.has_value() == !(read.Refusal == varnodelt::TRefusal::None)) std::abort();
    // The dial's reader (the top bit: a label the maths library writes with a point) takes what
    // the plain one takes, as the same value, and nothing it takes is not finite.
    const TypedValue dial = ReadDialText(text, unit, separator, (data[0] & 0x80) != 0);
    if (dial.Value.has_value() == !(dial.Refusal == varnodelt::TRefusal::None)) std::abort();
    if (read.Value && dial.Value != read.Value) std::abort();
    if (dial.Value && !std::isfinite(*dial.Value)) std::abort();
    if (!read.Value) return 0;
    if (!std::isfinite(*read.Value)) std::abort();
    const TypedValue again = ReadTypedValue(platform::FloatToStr(*read.Value, separator), L"", separator);
    if (!again.Value || platform::FloatToStr(*again.Value, separator) != platform::FloatToStr(*read.Value, separator))
        std::abort();
    return 0;
}

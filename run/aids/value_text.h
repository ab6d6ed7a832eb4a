// A number typed for a dial: in the panel's locale (its decimal separator), with an optional
// exponent, SI prefix and the dial's own unit ("4.7k", "4,7 kΩ", "2.5 mA", "1e3").
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace varnodelt {

// Why a text was refused; the panel words it in the host's language.
enum class TRefusal {
    None,
    Empty,            // nothing typed
    NotANumber,       // Subject: the text, which does not start with a number
    OtherSeparator,   // the number has the other locale's separator
    NotPrefixOrUnit,  // Subject: what follows the number
    TooLarge,         // Subject: the text, beyond the Double range
};

struct TypedValue {
    std::optional<double> Value;
    TRefusal Refusal = TRefusal::None;
    std::wstring Subject;  // the part of the text the refusal names
};

// Reads `text`: blanks around it, a sign, digits with at most one `separator`, an exponent
// (e or E and digits), then, blanks allowed between them, one of the prefixes p n µ u m k M G
// T and the unit `unit`, each optional. The unit alone wins over a prefix ("5 m" with unit m).
TypedValue ReadTypedValue(std::wstring_view text, std::wstring_view unit, wchar_t separator);

// What every way of setting a dial reads (the typing field, an accessibility client): the text as
// ReadTypedValue reads it, and, for a dial whose label the maths library writes (always with a
// point, `labelPoint`), a text refused only for that point read with the point, so that the
// label's own text is taken back in any locale.
TypedValue ReadDialText(std::wstring_view text, std::wstring_view unit, wchar_t separator, bool labelPoint);

}  // namespace varnodelt

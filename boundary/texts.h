// Localized texts: text n of the string table in the host's language.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "boundary/text_numbers.h"
#include "platform/screen/font_fallback.h"

namespace varnodelt {

// Whether the host's language number is one of the thirteen the table holds.
bool LanguageAccepted(uint16_t lang);

// Text n in the language NumLg. An unaccepted NumLg becomes 9 (English) for good; a number the
// table does not hold gives the empty text. Nothing is cached.
std::wstring LangStr(uint16_t n);

// `text` with %1 .. %9 replaced by the values given, in that order; a % before anything else
// stays as it is. A value is put in once, never read again for place holders. Where NumLg reads
// right to left, each value is isolated: a name or a number keeps its own direction and leaves
// the order of the words around it alone.
std::wstring FillIn(std::wstring_view text, std::initializer_list<std::wstring_view> values);

// Whether the texts of language `lang` read right to left: Arabic and Hebrew.
bool ReadsRightToLeft(uint16_t lang);
// A number with its unit as it shows on its own or inside a text of NumLg: left to right, also
// where the language reads right to left ("4.7 kΩ", never "kΩ 4.7").
std::wstring KeptLeftToRight(std::wstring numberWithUnit);

// The script that the texts of language `lang` are written in (an unaccepted one reads as English).
platform::TScript LanguageScript(uint16_t lang);

}  // namespace varnodelt

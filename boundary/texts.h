// Localized texts: text n of the string table in the host's language.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "boundary/text_numbers.h"
#include "platform/font_fallback.h"

namespace varnodelt {

// Whether the host's language number is one of the thirteen the table holds.
bool LanguageAccepted(uint16_t lang);

// Text n in the language NumLg. An unaccepted NumLg becomes 9 (English) for good; a number the
// table does not hold gives the empty text. Nothing is cached.
std::wstring LangStr(uint16_t n);

// `text` with %1 .. %9 replaced by the values given, in that order; a % before anything else
// stays as it is. A value is put in once, never read again for place holders.
std::wstring FillIn(std::wstring_view text, std::initializer_list<std::wstring_view> values);

// The script that the texts of language `lang` are written in (an unaccepted one reads as English).
platform::TScript LanguageScript(uint16_t lang);

}  // namespace varnodelt

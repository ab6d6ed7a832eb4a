// Localized texts: text n of the string table in the host's language.
#pragma once

#include <cstdint>
#include <string>

namespace varnodelt {

// Text numbers looked up by the library.
enum : uint16_t {
    kTextParam = 1,      // handed out by GetParam
    kTextCaption = 2,    // the panel's caption
    kTextAtTime = 57,    // between date and time in the end line
    kTextOff = 168,      // the On/Off button stopped; the stop line
    kTextOn = 211,       // the On/Off button running; the start line
    kTextEnd = 222,      // first word of the end line
};

// Whether the host's language number is one of the thirteen the table holds.
bool LanguageAccepted(uint16_t lang);

// Text n in the language NumLg. An unaccepted NumLg becomes 9 (English) for good; a number the
// table does not hold gives the empty text. Nothing is cached.
std::wstring LangStr(uint16_t n);

}  // namespace varnodelt

// A text that a spreadsheet would run as a formula, read from a CSV file or pasted as a table:
// one that begins with '=', '+', '-', '@', a tab or a carriage return. Such a text field is
// written with a leading apostrophe, which spreadsheets take as a mark of text and do not show.
// Numbers are never text fields: they stay as they are. Plain C++.
#pragma once

#include <string_view>

namespace varnodelt {

inline constexpr char kFormulaGuard = '\'';

template <class Ch>
constexpr bool RunsAsFormula(std::basic_string_view<Ch> text) {
    if (text.empty()) return false;
    switch (text.front()) {
        case Ch('='):
        case Ch('+'):
        case Ch('-'):
        case Ch('@'):
        case Ch('\t'):
        case Ch('\r'): return true;
        default: return false;
    }
}

}  // namespace varnodelt

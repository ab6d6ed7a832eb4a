// A strict reader of CSV as RFC 4180 has it, for checking what a recording wrote: records end
// with CRLF (the last one may not), fields are split by commas, a quoted field doubles its quotes
// and may hold commas and line breaks. Plain C++.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace hostkit {

struct TCsvText {
    bool Bom = false;                              // began with the UTF-8 byte-order mark (not in Rows)
    std::vector<std::vector<std::string>> Rows;    // the records' fields, quotes undone
    bool EndsWithLineBreak = false;                // the last record ends with CRLF
    std::string Error;                             // empty when the whole text is valid
    size_t ErrorAt = 0;                            // byte offset of the error
};

TCsvText ReadCsv(std::string_view text);

// A text field as it was before the writer guarded it against a spreadsheet's formulas: without
// the apostrophe written before a leading '=', '+', '-', '@', tab or carriage return.
std::string_view WithoutFormulaGuard(std::string_view field);

}  // namespace hostkit

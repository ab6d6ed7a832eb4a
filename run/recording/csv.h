// A recording's text: CSV as RFC 4180 has it, in UTF-8 with a byte-order mark (so that
// spreadsheets read names in any script), commas between fields, CRLF after each record, numbers
// with a '.' whatever the locale, each the shortest text that reads back as the same double.
// Plain C++ with no system call, so that it builds anywhere.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace varnodelt {

// The longest text AppendCsvNumber makes: "-1.7976931348623157e+308".
constexpr size_t kCsvNumberMax = 24;

// UTF-8 of a wide text: UTF-16 where wchar_t has 16 bits, UTF-32 where it has 32; a surrogate
// without its pair becomes U+FFFD.
std::string Utf8(std::wstring_view text);

// A field as it is, or in quotes with its quotes doubled where it holds a comma, a quote, CR or LF;
// after a leading apostrophe where a spreadsheet would run it as a formula (run/base/formula_guard.h).
void AppendCsvField(std::string& out, std::string_view utf8);
// The shortest text that reads back as `value` (its sign kept for -0; "nan", "inf", "-inf").
void AppendCsvNumber(std::string& out, double value);

// The byte-order mark and the header record: `time_s`, then each name (UTF-8).
void AppendCsvHeader(std::string& out, std::span<const std::string> names);
// One record: the seconds, then each value, an empty field where `read` is 0.
void AppendCsvRow(std::string& out, double seconds, std::span<const double> values, std::span<const uint8_t> read);
// The most bytes AppendCsvRow adds for `values` values.
constexpr size_t CsvRowMax(size_t values) { return (values + 1) * (kCsvNumberMax + 1) + 1; }

}  // namespace varnodelt

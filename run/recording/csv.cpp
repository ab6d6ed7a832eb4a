/*
 * Turns names and readings into the bytes of a CSV recording. Wide text becomes UTF-8 first, then
 * the header function quotes and guards each name, and the row function writes bare numbers. The
 * Append functions add to the caller's buffer and keep no state, so the caller writes the header
 * once, before the rows, and gives values in the order of the names.
 */
#include "run/recording/csv.h"

#include <charconv>

#include "run/base/formula_guard.h"

namespace varnodelt {

namespace {

// Doesn't check `c`: Utf8 replaces surrogates and values above 0x10FFFF first. U+20AC takes the
// three-byte branch and gives E2 82 AC.
void AppendCodePoint(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

constexpr char32_t kReplacement = 0xFFFD;

bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

}  // namespace

std::string Utf8(std::wstring_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = static_cast<char32_t>(text[i]);
        if constexpr (sizeof(wchar_t) == 2) {
            c &= 0xFFFF;
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size()) {
                const char32_t low = static_cast<char32_t>(text[i + 1]) & 0xFFFF;
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
                    AppendCodePoint(out, 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00));
                    ++i;
                    continue;
                }
            }
        }
        AppendCodePoint(out, IsSurrogate(c) || c > 0x10FFFF ? kReplacement : c);
    }
    return out;
}

void AppendCsvField(std::string& out, std::string_view utf8) {
    const bool guarded = RunsAsFormula(utf8);
    if (utf8.find_first_of(",\"\r\n") == std::string_view::npos) {
        if (guarded) out += kFormulaGuard;
        out += utf8;
        return;
    }
    out += '"';
    // The guard goes inside the quotes, since a reader strips those and must find it first in the
    // value.
    if (guarded) out += kFormulaGuard;
    for (char c : utf8) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

void AppendCsvNumber(std::string& out, double value) {
    // to_chars knows no locale: '.' always, and no digit more than the double needs.
    char text[kCsvNumberMax + 8];
    const auto r = std::to_chars(text, text + sizeof text, value);
    out.append(text, r.ptr);
}

void AppendCsvHeader(std::string& out, std::span<const std::string> names) {
    out += "\xEF\xBB\xBF" "time_s";
    for (const std::string& name : names) {
        out += ',';
        AppendCsvField(out, name);
    }
    out += "\r\n";
}

void AppendCsvRow(std::string& out, double seconds, std::span<const double> values, std::span<const uint8_t> read) {
    AppendCsvNumber(out, seconds);
    for (size_t i = 0; i < values.size(); ++i) {
        out += ',';
        // An input without a flag counts as unread. Its comma is already written, so later columns
        // stay in place: 0.1 with values 1.5, 2 and flags 1, 0 gives "0.1,1.5,".
        if (i < read.size() && read[i] != 0) AppendCsvNumber(out, values[i]);
    }
    out += "\r\n";
}

}  // namespace varnodelt

/*
 * Wraps text in invisible Unicode direction marks and takes such marks out again. The three
 * wrappers share Enclosed and differ only in the pair they pass.
 */
#include "platform/text/reading_order.h"

namespace platform {

namespace {

constexpr wchar_t kLeftToRightIsolate = 0x2066;
constexpr wchar_t kFirstStrongIsolate = 0x2068;
constexpr wchar_t kPopIsolate = 0x2069;
constexpr wchar_t kRightToLeftEmbedding = 0x202B;
// Closes an embedding only; an isolate needs kPopIsolate, so the two are not interchangeable.
constexpr wchar_t kPopDirectional = 0x202C;

std::wstring Enclosed(wchar_t open, std::wstring_view text, wchar_t close) {
    std::wstring out;
    out.reserve(text.size() + 2);
    out += open;
    out += text;
    out += close;
    return out;
}

}  // namespace

std::wstring IsolatedLeftToRight(std::wstring_view text) { return Enclosed(kLeftToRightIsolate, text, kPopIsolate); }

std::wstring IsolatedFirstStrong(std::wstring_view text) { return Enclosed(kFirstStrongIsolate, text, kPopIsolate); }

std::wstring EmbeddedRightToLeft(std::wstring_view text) {
    return Enclosed(kRightToLeftEmbedding, text, kPopDirectional);
}

// Covers every mark the wrappers add. MissingGlyphs also relies on it, so a character added here
// is no longer counted as missing from a font.
bool IsBidiControl(wchar_t c) {
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

std::wstring WithoutBidiControls(std::wstring_view text) {
    std::wstring out;
    out.reserve(text.size());
    for (wchar_t c : text)
        if (!IsBidiControl(c)) out += c;
    return out;
}

}  // namespace platform

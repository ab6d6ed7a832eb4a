/*
 * Gives an exception its narrow text once, at construction, so that what() only hands out a
 * pointer and cannot throw. Utf8 joins surrogate pairs into code points and Append writes each as
 * one to four bytes.
 */
#include "platform/text/errors.h"

namespace platform {

namespace {

// The lead byte tells the length and each further byte carries six bits: U+20AC becomes E2 82 AC.
void Append(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool High(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool Low(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// UTF-16 on Windows, UTF-32 where wchar_t is 32 bits; a unit that is no character, an unpaired
// surrogate included, becomes U+FFFD as the system's conversion makes it.
std::string Utf8(const std::wstring& s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        char32_t c = static_cast<char32_t>(s[i]);
        // The pair D83D DE00 gives U+1F600; the ++i inside consumes the low half, which would
        // otherwise be converted again.
        if (High(c) && i + 1 < s.size() && Low(static_cast<char32_t>(s[i + 1])))
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char32_t>(s[++i]) - 0xDC00);
        else if (High(c) || Low(c) || c > 0x10FFFF)
            c = 0xFFFD;
        Append(out, c);
    }
    return out;
}

}  // namespace

// `narrow_` is made from `message_`, not from the moved-out parameter, which relies on `message_`
// being declared first.
Exception::Exception(std::wstring message) : message_(std::move(message)), narrow_(Utf8(message_)) {}

}  // namespace platform

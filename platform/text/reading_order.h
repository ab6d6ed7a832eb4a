// Texts in a right-to-left language: the Unicode marks that keep a number with its unit left to
// right inside them, that make a surface which lays text out left to right read them right to
// left, and that a reader of typed text skips. No system call: it builds natively too.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Left-to-right isolate: a number with its unit ("4.7 kΩ") reads left to right whatever
// surrounds it, where the digits and the unit's letters would otherwise swap places.
std::wstring IsolatedLeftToRight(std::wstring_view text);
// First-strong isolate: an inserted name or value takes its own direction and leaves the
// surrounding text's order alone.
std::wstring IsolatedFirstStrong(std::wstring_view text);
// Right-to-left embedding: the whole text reads right to left on a surface that ignores the
// system's reading-order flag.
std::wstring EmbeddedRightToLeft(std::wstring_view text);

// The marks and controls of bidirectional text (LRM, RLM, ALM, the embeddings, overrides and
// isolates): they have no glyph and no meaning for a reader of numbers.
bool IsBidiControl(wchar_t c);
std::wstring WithoutBidiControls(std::wstring_view text);

}  // namespace platform

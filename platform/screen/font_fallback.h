// Which face draws a language's texts: the form's own where it has every glyph, else a face
// known to carry the script. Knows nothing of hosts or components.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

enum class TScript : uint8_t { Latin, Arabic, Hebrew, Cyrillic, Devanagari, Japanese, TraditionalChinese };

// The characters of `text` (UTF-16 units) that the font selected into `dc` has no glyph for;
// every one of them where the font's glyphs cannot be read (a raster font).
size_t MissingGlyphs(HDC dc, std::wstring_view text);

// The face to draw `sample` in, a text of `script`: `preferred` when it has a glyph for every
// character, else the first installed face of the script's list that has, else the installed one
// that misses the fewest (`preferred` on a tie). `height` is the font's height as CreateFont
// takes it. Any thread; it reads the screen's fonts.
std::wstring FallbackFace(const std::wstring& preferred, TScript script, std::wstring_view sample, int height);

}  // namespace platform

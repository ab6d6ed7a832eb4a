// The face for a script's texts: the preferred one while it has every glyph, else the first of
// the script's faces that has them, on the fonts this system has.
#include <gtest/gtest.h>

#include "platform/screen/font_fallback.h"

using namespace platform;

namespace {

// Counts on a memory DC of its own, with the font at the height the tests pass to FallbackFace,
// -11. GDI's mapper picks a substitute when a face is not installed, so the count is for the font
// really selected.
size_t MissingIn(const std::wstring& face, std::wstring_view text) {
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font = CreateFontW(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face.c_str());
    HGDIOBJ old = SelectObject(dc, font);
    const size_t missing = MissingGlyphs(dc, text);
    // A font still selected into a DC must not be deleted, so the old one goes back first.
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
    return missing;
}

TEST(FallbackFace, KeepsThePreferredFaceWhileItHasEveryGlyphElseFindsOneThatHas) {
    const struct {
        const char* what;
        TScript script;
        const wchar_t* sample;
    } cases[] = {
        {"Latin", TScript::Latin, L"Unusable; \u00B5 \u00E9"},
        {"Hebrew", TScript::Hebrew, L"\u05DB\u05D1\u05D5\u05D9 Off"},
        {"Japanese with units", TScript::Japanese, L"\u30AA\u30D5 \u5358\u4F4D V"},
        {"traditional Chinese", TScript::TraditionalChinese, L"\u95DC\u9589 \u55AE\u4F4D mA"},
        {"Devanagari", TScript::Devanagari, L"\u092C\u0902\u0926 \u0926\u0943\u0936\u094D\u092F"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring face = FallbackFace(L"Tahoma", c.script, c.sample, -11);
        EXPECT_EQ(MissingIn(face, c.sample), 0u) << std::string(face.begin(), face.end());
        // The installed fonts decide which branch runs: a Tahoma that lacks nothing must be kept,
        // and one that lacks a glyph must give way to a face that then misses none.
        if (MissingIn(L"Tahoma", c.sample) == 0) {
            EXPECT_EQ(face, L"Tahoma") << "a face that has them all stays";
        } else {
            EXPECT_NE(face, L"Tahoma");
        }
    }
}

TEST(FallbackFace, WithNoFaceThatHasTheGlyphsThePreferredOneStays) {
    // Private use characters: no face of the script has them.
    EXPECT_EQ(FallbackFace(L"Tahoma", TScript::Latin, L"\uE000\uE001", -11), L"Tahoma");
}

TEST(MissingGlyphs, CountsTheCharactersWithoutAGlyphButNotTheMarksOfLayout) {
    EXPECT_EQ(MissingIn(L"Tahoma", L""), 0u);
    EXPECT_EQ(MissingIn(L"Tahoma", L"abc"), 0u);
    EXPECT_EQ(MissingIn(L"Tahoma", L"a\uE000b\uE001"), 2u);
    EXPECT_EQ(MissingIn(L"Tahoma", L"\u200Fabc\u2066\u2069"), 0u) << "direction marks and isolates draw nothing";
    EXPECT_EQ(MissingIn(L"Tahoma", L"\u061Ca\u200B\u200Cb\u200D\u202Ac\u202E"), 0u)
        << "the Arabic letter mark, zero-width spaces and joiners, embeddings and overrides draw nothing";
}

}  // namespace

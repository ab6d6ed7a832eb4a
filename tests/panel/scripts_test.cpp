// Every text of every language shows in the panel: the face the panel picks for the host's
// language has a glyph for each of its characters, and the panel draws in that face.
#include <gtest/gtest.h>

#include <cstdio>

#include "boundary/texts.h"
#include "panel/panel_texts.h"
#include "tests/panel/panel_fixture.h"

using namespace testhost;
using namespace varnodelt;

namespace {

// The glyph test below covers just these numbers, so a language added to the texts has to be added
// here as well.
constexpr uint16_t kLanguages[] = {1, 4, 7, 9, 10, 12, 13, 16, 17, 22, 25, 33, 57};

// Names a character in a failure message by its code, since it may not print. A Windows wchar_t
// has 16 bits, so the longest result is six characters, as in U+FFFF, and fits the buffer with its
// terminator.
std::string Hex(wchar_t c) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
    return buf;
}

class Scripts : public PanelTest {};

TEST_F(Scripts, EveryTextOfEveryLanguageHasEveryGlyphInThePanelsFace) {
    HDC dc = CreateCompatibleDC(nullptr);
    for (uint16_t lang : kLanguages) {
        // Set before PanelFace() and LangStr(), neither of which is passed a language.
        NumLg = lang;
        const std::wstring face = PanelFace();
        HFONT font = CreateFontW(kDesignFontHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                 OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                                 face.c_str());
        ASSERT_NE(font, nullptr);
        HGDIOBJ old = SelectObject(dc, font);
        // CreateFontW succeeds even for a face that isn't installed and GDI then selects a
        // substitute, so a failure reports the face really in use.
        wchar_t chosen[LF_FACESIZE] = {};
        GetTextFaceW(dc, LF_FACESIZE, chosen);
        std::vector<uint16_t> numbers(kFixedTexts.begin(), kFixedTexts.end());
        numbers.insert(numbers.end(), kPanelTexts.begin(), kPanelTexts.end());
        // Counts the characters looked up, so that a language whose texts come back empty fails
        // instead of passing unchecked.
        size_t checked = 0;
        for (uint16_t n : numbers) {
            const std::wstring text = LangStr(n);
            if (text.empty()) continue;  // Hebrew has no text 57
            std::vector<WORD> glyphs(text.size());
            // With this flag a missing glyph comes back as 0xFFFF; without it the font's default
            // glyph would stand in and hide the gap.
            ASSERT_NE(GetGlyphIndicesW(dc, text.c_str(), static_cast<int>(text.size()), glyphs.data(),
                                       GGI_MARK_NONEXISTING_GLYPHS),
                      GDI_ERROR);
            for (size_t i = 0; i < text.size(); ++i)
                if (glyphs[i] == 0xFFFF)
                    ADD_FAILURE() << "language " << lang << ", text " << n << ": no glyph for " << Hex(text[i])
                                  << " in the face " << std::string(chosen, chosen + wcslen(chosen));
            checked += text.size();
        }
        EXPECT_GT(checked, 100u) << lang;
        // The font has to leave the DC first, because GDI doesn't delete a font that is still
        // selected.
        SelectObject(dc, old);
        DeleteObject(font);
    }
    DeleteDC(dc);
}

TEST_F(Scripts, ThePanelDrawsInTheFaceOfTheHostsLanguage) {
    Add(KindDial, Visual(0, 10, 0xC0C0FF, 0, 0, false, L"V"));
    for (uint16_t lang : {9, 13, 17, 4, 57}) {
        host.Language = lang;
        TFenVarnodelt* panel = Open();
        ASSERT_NE(panel, nullptr);
        LOGFONTW lf{};
        // The LOGFONT holds the face that was asked for, not a substitute, so the comparison
        // doesn't depend on the fonts installed.
        ASSERT_TRUE(GetObjectW(panel->Font(), sizeof lf, &lf));
        EXPECT_EQ(std::wstring(lf.lfFaceName), PanelFace()) << lang;
        // The check above would also pass if PanelFace() gave the design's face for every
        // language; this one wouldn't.
        if (lang == 17 || lang == 4 || lang == 57) {
            EXPECT_NE(std::wstring(lf.lfFaceName), kDesignFace) << lang << ": the design's face has no such glyphs";
        }
        delete panel;
    }
}

}  // namespace

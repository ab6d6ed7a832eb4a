// LangStr over the library's string table.
#include <gtest/gtest.h>

#include "boundary/exports.h"
#include "boundary/module_state.h"
#include "boundary/texts.h"

using namespace varnodelt;

namespace {

TEST(LangStr, GivesTheTextInTheHostsLanguage) {
    struct Case {
        uint16_t lang;
        uint16_t n;
        const wchar_t* text;
    } cases[] = {
        {9, 2, L"Visuals components"}, {9, 57, L" at time "}, {9, 222, L"End "}, {9, 168, L"Off"},
        {12, 211, L"On"},              {12, 57, L" a "},       {12, 222, L"Fin "}, {7, 168, L"Aus"},
        {25, 211, L"\u041e"},          {25, 57, L"A"},         {13, 57, L""},      {9, 999, L""},
    };
    for (const auto& c : cases) {
        NumLg = c.lang;
        EXPECT_EQ(LangStr(c.n), c.text) << c.lang << "/" << c.n;
        EXPECT_EQ(NumLg, c.lang);
    }
}

TEST(LangStr, AnUnacceptedLanguageBecomesEnglishForGood) {
    for (uint16_t lang : {0, 2, 3, 1036, 65535}) {
        NumLg = lang;
        EXPECT_EQ(LangStr(168), L"Off") << lang;
        EXPECT_EQ(NumLg, 9);
    }
}

TEST(LangStr, ReadsTheLanguageAfreshAtEveryLookup) {
    NumLg = 9;
    EXPECT_EQ(LangStr(168), L"Off");
    NumLg = 7;
    EXPECT_EQ(LangStr(168), L"Aus");
}

TEST(GetParam, SetsTheLanguageAndAnUnacceptedOneReadsAsEnglish) {
    wchar_t text[32];
    uint64_t bitmap = 0;
    varnodelt::GetParam(text, 32, &bitmap, 3);
    EXPECT_STREQ(text, L"Unusable;");
    EXPECT_EQ(NumLg, 9);
    DeleteObject(reinterpret_cast<HGDIOBJ>(bitmap));

    // Without room the language is still set and looked up, and nothing else happens.
    NumLg = 0;
    bitmap = 0;
    EXPECT_THROW(varnodelt::GetParam(text, 0, &bitmap, 1036), platform::ERangeError);
    EXPECT_EQ(NumLg, 9);
    EXPECT_EQ(bitmap, 0u);
}

}  // namespace

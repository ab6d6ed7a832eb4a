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

constexpr uint16_t kLanguages[] = {1, 4, 7, 9, 10, 12, 13, 16, 17, 22, 25, 33, 57};

std::wstring Stored(UINT id) {
    const wchar_t* p = nullptr;
    const int n = LoadStringW(GetModuleHandleW(nullptr), id, reinterpret_cast<LPWSTR>(&p), 0);
    return n > 0 ? std::wstring(p, static_cast<size_t>(n)) : L"";
}

TEST(PanelTexts, EachIsThereInTheLanguageTheHostReportedLast) {
    wchar_t param[64];
    for (uint16_t lang : kLanguages) {
        // The host reports its language through GetParam, as it does before a panel exists.
        uint64_t bitmap = 0;
        varnodelt::GetParam(param, 64, &bitmap, lang);
        DeleteObject(reinterpret_cast<HGDIOBJ>(bitmap));
        for (uint16_t n : kPanelTexts) {
            const std::wstring text = LangStr(n);
            EXPECT_FALSE(text.empty()) << lang << "/" << n;
            EXPECT_EQ(text, Stored(lang * 1000u + n)) << lang << "/" << n;
        }
    }
    // Another language reported: the same numbers read as English.
    NumLg = 2;
    for (uint16_t n : kPanelTexts) EXPECT_EQ(LangStr(n), Stored(9000u + n)) << n;
}

TEST(PanelTexts, SpotChecks) {
    const struct {
        uint16_t lang, n;
        const wchar_t* text;
    } cases[] = {
        {9, kTextLit, L"lit"},          {9, kTextColumnReceived, L"Received"}, {7, kTextDark, L"aus"},
        {12, kTextTip, L"%1 : %2"},     {25, kTextKindDial, L"\u0440\u0435\u0433\u0443\u043B\u044F\u0442\u043E\u0440"},
        {9, kTextTypeHintUnit, L"Type a number, then a prefix p n \u00B5 m k M G and the unit %1 if needed."},
    };
    for (const auto& c : cases) {
        NumLg = c.lang;
        EXPECT_EQ(LangStr(c.n), c.text) << c.lang << "/" << c.n;
    }
}

TEST(FillIn, PutsEachValueInItsPlace) {
    const struct {
        const wchar_t* text;
        std::initializer_list<std::wstring_view> values;
        const wchar_t* filled;
    } cases[] = {
        {L"%1: %2", {L"R1", L"4,7 k"}, L"R1: 4,7 k"},
        {L"%2 \u2190 %1", {L"a", L"b"}, L"b \u2190 a"},   // a language may turn the order round
        {L"100% %1", {L"x"}, L"100% x"},                  // a % before no digit stays
        {L"%1%1", {L"%2"}, L"%2%2"},                      // a value is not read again
        {L"%3 end", {L"a"}, L" end"},                     // a place with no value given is empty
        {L"%", {L"a"}, L"%"},
    };
    NumLg = 9;
    for (const auto& c : cases) EXPECT_EQ(FillIn(c.text, c.values), c.filled) << std::wstring(c.text).size();
}

// In Arabic and Hebrew a value put into a text keeps its own direction (first-strong isolate),
// and a number with its unit reads left to right (left-to-right isolate); other languages get
// the texts as they are.
TEST(FillIn, IsolatesEachValueWhereTheLanguageReadsRightToLeft) {
    const struct {
        uint16_t lang;
        const wchar_t* filled;
        const wchar_t* number;
    } cases[] = {
        {1, L"\u2068R1\u2069: \u20684,7 k\u2069", L"\u20664,7 k\u03A9\u2069"},
        {13, L"\u2068R1\u2069: \u20684,7 k\u2069", L"\u20664,7 k\u03A9\u2069"},
        {9, L"R1: 4,7 k", L"4,7 k\u03A9"},
        {17, L"R1: 4,7 k", L"4,7 k\u03A9"},
        {0, L"R1: 4,7 k", L"4,7 k\u03A9"},  // taken as English
    };
    for (const auto& c : cases) {
        NumLg = c.lang;
        EXPECT_EQ(FillIn(L"%1: %2", {L"R1", L"4,7 k"}), c.filled) << c.lang;
        EXPECT_EQ(KeptLeftToRight(L"4,7 k\u03A9"), c.number) << c.lang;
        EXPECT_EQ(ReadsRightToLeft(c.lang), c.lang == 1 || c.lang == 13);
    }
    NumLg = 9;
}

}  // namespace

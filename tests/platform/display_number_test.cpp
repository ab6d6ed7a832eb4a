// The display format's table: rounding that carries into the next digit and prefix, negatives,
// the ends of the Double range, the words for what is not a number, and both separators.
#include "platform/text/display_number.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>

using namespace platform;

namespace {

const TNumberWords kWords{L"not a number", L"plus infinity", L"minus infinity"};

// The table writes the no-break blank as '_'.
std::wstring Shown(const wchar_t* text) {
    std::wstring s = text;
    for (wchar_t& c : s)
        if (c == L'_') c = kNumberUnitBlank;
    return s;
}

std::string Narrow(const std::wstring& s) {
    std::string out;
    for (wchar_t c : s) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

TEST(FormatForPeople, Table) {
    const double tiny = std::numeric_limits<double>::denorm_min();
    const struct {
        double value;
        const wchar_t* unit;
        int digits;
        wchar_t decimal;
        const wchar_t* text;
    } cases[] = {
        // The prefixes and units, trailing zeros dropped.
        {0.160356968638666, L"", 4, L'.', L"160.4_m"},
        {4700, L"\u03A9", 4, L'.', L"4.7_k\u03A9"},
        {0.0025, L"A", 4, L'.', L"2.5_mA"},
        {1.5e-12, L"F", 4, L'.', L"1.5_pF"},
        {2.2e-9, L"F", 3, L'.', L"2.2_nF"},
        {4.7e-6, L"H", 4, L'.', L"4.7_\u00B5H"},
        {12, L"V", 4, L'.', L"12_V"},
        {12, L"", 4, L'.', L"12"},
        {3.3e6, L"Hz", 4, L'.', L"3.3_MHz"},
        {1e9, L"", 4, L'.', L"1_G"},
        {999e12, L"W", 4, L'.', L"999_TW"},
        {0.0, L"V", 4, L'.', L"0_V"},
        {-0.0, L"", 4, L'.', L"0"},
        // Carries: into the next digit, and across to the next prefix.
        {9.9995, L"", 4, L'.', L"10"},
        {9.9994, L"", 4, L'.', L"9.999"},
        {999.95, L"", 4, L'.', L"1_k"},
        {999.94, L"", 4, L'.', L"999.9"},
        {999.96, L"", 4, L'.', L"1_k"},
        {0.0009995, L"", 3, L'.', L"1_m"},
        {0.0009995, L"", 4, L'.', L"999.5_\u00B5"},
        {0.0009995, L"", 6, L'.', L"999.5_\u00B5"},
        {999999.5, L"", 6, L'.', L"1_M"},
        {1234.5678, L"", 3, L'.', L"1.23_k"},
        {1234.5678, L"", 6, L'.', L"1.23457_k"},
        // Negatives round as their magnitude.
        {-0.160356968638666, L"V", 4, L'.', L"-160.4_mV"},
        {-999.95, L"", 4, L'.', L"-1_k"},
        {-4.7e-6, L"", 3, L',', L"-4,7_\u00B5"},
        // Beyond the prefixes, the exponent form; the ends of the Double range.
        {999.96e12, L"", 4, L'.', L"1E15"},
        {1.5e-13, L"F", 4, L'.', L"1.5E-13_F"},
        {0.9995e-12, L"", 3, L'.', L"1_p"},
        {DBL_MAX, L"", 4, L'.', L"1.798E308"},
        {DBL_MAX, L"", 3, L',', L"1,8E308"},
        {-DBL_MAX, L"V", 6, L'.', L"-1.79769E308_V"},
        // The smallest Double's shortest text has one digit: more digits would add nothing true.
        {tiny, L"", 4, L'.', L"5E-324"},
        {-tiny, L"", 6, L',', L"-5E-324"},
        {3 * tiny, L"", 3, L'.', L"1.5E-323"},
        {DBL_MIN, L"", 4, L'.', L"2.225E-308"},
        // The exact form: the shortest text that reads back, the run time's layout, no prefix.
        {0.160356968638666, L"", 0, L',', L"0,160356968638666"},
        {0.1, L"V", 0, L'.', L"0.1_V"},
        {4700, L"\u03A9", 0, L'.', L"4700_\u03A9"},
        {6.16850148205117e-5, L"", 0, L',', L"6,16850148205117E-5"},
        {1e15, L"", 0, L'.', L"1E15"},
        {123456789012345.0, L"", 0, L'.', L"123456789012345"},
        {DBL_MAX, L"", 0, L'.', L"1.7976931348623157E308"},
        {tiny, L"", 0, L'.', L"5E-324"},
        {-0.0, L"", 0, L'.', L"0"},
        // What is not a number: the words, with no unit.
        {std::nan(""), L"V", 4, L'.', L"not a number"},
        {HUGE_VAL, L"V", 4, L'.', L"plus infinity"},
        {-HUGE_VAL, L"V", 0, L'.', L"minus infinity"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatForPeople(c.value, c.unit, c.digits, c.decimal, kWords), Shown(c.text))
            << c.value << " at " << c.digits << " digits, expected " << Narrow(Shown(c.text));
    }
}

TEST(FormatForPeople, EachSeparatorStandsBeforeTheFractionOnly) {
    for (const wchar_t decimal : {L'.', L',', L'\u066B'}) {
        const std::wstring sep(1, decimal);
        EXPECT_EQ(FormatForPeople(4.75e3, L"", 4, decimal, kWords), L"4" + sep + L"75" + Shown(L"_k"));
        EXPECT_EQ(FormatForPeople(0.5, L"", 4, decimal, kWords), L"500" + Shown(L"_m"));
        EXPECT_EQ(FormatForPeople(2.5e20, L"", 4, decimal, kWords), L"2" + sep + L"5E20");
        EXPECT_EQ(FormatForPeople(0.25, L"", 0, decimal, kWords), L"0" + sep + L"25");
    }
}

TEST(FormatForPeople, DigitsBeyondTheShortestTextAddNothing) {
    EXPECT_EQ(FormatForPeople(0.1, L"", 40, L'.', kWords), Shown(L"100_m"));
    EXPECT_EQ(FormatForPeople(1.0 / 3, L"", 40, L'.', kWords), Shown(L"333.3333333333333_m"));
    EXPECT_EQ(FormatForPeople(1.0 / 3, L"", -1, L'.', kWords), L"0.3333333333333333");
}

}  // namespace

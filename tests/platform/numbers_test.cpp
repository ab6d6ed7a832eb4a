// The numbers of the run time without the system: the general text with either separator at the
// ends of the Double range, halves to even at the ends of 32 bits, and the errors' UTF-8 text.
#include "platform/text/numbers.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>
#include <optional>

using namespace platform;

namespace {

TEST(FloatToStr, TheSeparatorGoesBeforeTheFractionInBothForms) {
    const struct {
        double value;
        wchar_t separator;
        const wchar_t* text;
    } cases[] = {
        {3.5, L',', L"3,5"},
        {-0.00012345, L',', L"-0,00012345"},
        {123456789012345.0, L',', L"123456789012345"},
        {1.5e-7, L',', L"1,5E-7"},
        {1e15, L',', L"1E15"},
        {DBL_MAX, L'.', L"1.79769313486232E308"},
        {-DBL_MAX, L',', L"-1,79769313486232E308"},
        {DBL_MIN, L'.', L"2.2250738585072E-308"},
        {std::numeric_limits<double>::denorm_min(), L'.', L"4.94065645841247E-324"},
        {-0.0, L',', L"0"},
        {std::nan(""), L',', L"NAN"},
        {-HUGE_VAL, L',', L"-INF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FloatToStr(c.value, c.separator), c.text) << c.value;
        // Appended to a line, the same text follows what the line held.
        std::wstring line = L"x\t";
        AppendFloatText(line, c.value, c.separator);
        EXPECT_EQ(line, std::wstring(L"x\t") + c.text) << c.value;
    }
}

std::optional<int> Try(int (*f)(double), double v) {
    try {
        return f(v);
    } catch (const ERangeError&) {
        return std::nullopt;
    }
}

TEST(Rounding, ThirtyTwoBitsAreCheckedAtBothEnds) {
    const struct {
        double value;
        std::optional<int> rounded, cut;  // none: the range error
    } cases[] = {
        {2.5, 2, 2},
        {-2.5, -2, -2},
        {3.5, 4, 3},
        {2147483647.4, INT_MAX, INT_MAX},
        {2147483647.5, std::nullopt, INT_MAX},
        {2147483647.9, std::nullopt, INT_MAX},
        {2147483648.0, std::nullopt, std::nullopt},
        {-2147483648.5, INT_MIN, INT_MIN},  // the even neighbour is inside
        {-2147483648.9, std::nullopt, INT_MIN},
        {-2147483649.0, std::nullopt, std::nullopt},
        {1e300, std::nullopt, std::nullopt},
        {HUGE_VAL, std::nullopt, std::nullopt},
        {std::nan(""), std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Try(RoundToInt32, c.value), c.rounded) << "round " << c.value;
        EXPECT_EQ(Try(TruncToInt32, c.value), c.cut) << "cut " << c.value;
    }
}

TEST(StepValue, IsThePlainSumWhereItIsFiniteAndStaysFiniteOverAFiniteRange) {
    constexpr double big = std::numeric_limits<double>::max();
    // The plain sum, to the last bit, wherever it does not overflow.
    EXPECT_EQ(StepValue(7, 0.5, 0), 3.5);
    EXPECT_EQ(StepValue(3, 0.1, 0.2), 3 * 0.1 + 0.2);
    EXPECT_EQ(StepValue(50, 0.08, 2), 6.0);
    // Seven steps of a seventh over -max/2..max/2: the product rounds past the largest double,
    // the sum does not.
    const double v = StepValue(7, big / 7, -big / 2);
    EXPECT_TRUE(std::isfinite(v));
    EXPECT_NEAR(v / (big / 2), 1.0, 1e-15);
    EXPECT_EQ(StepValue(0, big / 7, -big / 2), -big / 2);
}

TEST(Exceptions, WhatIsTheMessageInUtf8) {
    const struct {
        std::wstring message;
        const char* utf8;
    } cases[] = {
        {L"Range check error", "Range check error"},
        {L"Grad \u00B0C", "Grad \xC2\xB0" "C"},
        {L"\u03A9 \u20AC", "\xCE\xA9 \xE2\x82\xAC"},
        {L"\U0001F600", "\xF0\x9F\x98\x80"},  // a surrogate pair where wchar_t has 16 bits
        {std::wstring(1, static_cast<wchar_t>(0xD800)) + L"x", "\xEF\xBF\xBDx"},  // unpaired
        {std::wstring(1, static_cast<wchar_t>(0xDC00)), "\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        const Exception e(c.message);
        EXPECT_EQ(e.Message(), c.message);
        EXPECT_STREQ(e.what(), c.utf8);
    }
    EXPECT_STREQ(ERangeError().what(), "Range check error");
}

}  // namespace

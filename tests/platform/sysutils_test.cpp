/*
 * Checks the conversions between doubles, texts and 32-bit integers, together with the separator,
 * date and time texts of the user's locale and the texts of the exceptions. Expected number texts
 * are kept in tables with a point and pass through one helper that puts in the locale's separator,
 * so the same table serves each locale. The rounding tests run one set of values under four
 * floating-point modes, each set by a scope object that puts the old mode back. Values at and just
 * past the limits of int decide between a result and an ERangeError.
 */
#include <windows.h>

#include "platform/text/sysutils.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <climits>
#include <cmath>
#include <limits>

using namespace platform;

namespace {

// Expected texts are written with '.', replaced by the locale's separator before comparing.
std::wstring Localised(std::wstring s) {
    // Each point is replaced, so an expected text may hold one only as its decimal separator. With
    // a comma locale "1.5E-7" becomes "1,5E-7", while "1E15" stays as it is.
    for (auto& c : s)
        if (c == L'.') c = DecimalSeparator();
    return s;
}

struct FloatCase {
    double value;
    const wchar_t* text;
};

const double kInf = std::numeric_limits<double>::infinity();

// The rows fix the format: at most 15 significant digits, no trailing zeros, no plus sign in the
// exponent, and no sign on a negative zero. They also hold both places where the notation changes:
// 0.0001 is written out but 0.00001 is 1E-5, and 999999999999999 is written out but 1e15 is 1E15.
const FloatCase kFloatCases[] = {
    {0.0, L"0"},
    {-0.0, L"0"},
    {1, L"1"},
    {-1, L"-1"},
    {3.5, L"3.5"},
    {0.1, L"0.1"},
    {1.0 / 3, L"0.333333333333333"},
    {2.0 / 3, L"0.666666666666667"},
    {-2.0 / 3, L"-0.666666666666667"},
    {100, L"100"},
    {1e15, L"1E15"},
    {999999999999999.0, L"999999999999999"},
    {123456789012345.0, L"123456789012345"},
    {9999999999999999.0, L"1E16"},  // rounds up to 16 digits before the point
    {1.5e-7, L"1.5E-7"},
    {0.00001, L"1E-5"},
    {0.000015, L"1.5E-5"},
    {0.0001, L"0.0001"},
    {0.00012345, L"0.00012345"},
    {123456.789, L"123456.789"},
    {1e20, L"1E20"},
    {-2.5e15, L"-2.5E15"},
    {-1e-20, L"-1E-20"},
    {1.7976931348623157e308, L"1.79769313486232E308"},
    {4.9406564584124654e-324, L"4.94065645841247E-324"},
    {0.1 + 0.2, L"0.3"},  // 15 digits hide the binary noise
    {std::nan(""), L"NAN"},
    {kInf, L"INF"},
    {-kInf, L"-INF"},
};

}  // namespace

TEST(FloatToStr, GeneralFormatTable) {
    for (const auto& c : kFloatCases)
        EXPECT_EQ(FloatToStr(c.value), Localised(c.text)) << "value " << c.value;
}

TEST(FloatToStr, UsesTheLocaleSeparator) {
    // 3.5 is exact in binary and gives one digit on each side, so the separator must be the
    // character at index 1.
    std::wstring s = FloatToStr(3.5);
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[1], DecimalSeparator());
}

TEST(Locale, SeparatorMatchesTheUsersLocale) {
    wchar_t buf[8] = {};
    // The returned count includes the terminating null, so more than 1 means that at least one
    // separator character was written; a failure returns 0.
    ASSERT_GT(GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, buf, 8), 1);
    EXPECT_EQ(DecimalSeparator(), buf[0]);
}

TEST(Locale, DateAndTimeTextsAreNowInTheLocaleFormats) {
    auto date = [](const SYSTEMTIME& t) {
        wchar_t buf[64] = {};
        GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_SHORTDATE, &t, nullptr, buf, 64, nullptr);
        return std::wstring(buf);
    };
    auto time = [](const SYSTEMTIME& t) {
        wchar_t buf[64] = {};
        GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, 0, &t, nullptr, buf, 64);
        return std::wstring(buf);
    };
    SYSTEMTIME before, after;
    // The clock is read before and after the two texts are made, so the moment each text shows
    // lies between the readings.
    GetLocalTime(&before);
    std::wstring d = ShortDateText(), t = LongTimeText();
    GetLocalTime(&after);
    // A second (or midnight) may pass between the readings: either side is right.
    EXPECT_TRUE(d == date(before) || d == date(after)) << "date text";
    EXPECT_TRUE(t == time(before) || t == time(after)) << "time text";
    // The buffers above start zeroed, so a format call that wrote nothing would give an empty text
    // equal to an empty d. This check rules that out.
    EXPECT_FALSE(d.empty());
    EXPECT_NE(t.find(std::to_wstring(before.wMinute % 10)), std::wstring::npos);
}

TEST(RoundToInt32, HalvesGoToTheEvenNeighbour) {
    // 0.49999999999999994 is the largest double below 0.5; adding 0.5 and cutting would turn it
    // into 1. The limit applies to the rounded value, not to the argument: 2147483647.4 lies above
    // INT_MAX yet rounds back to it.
    const struct {
        double value;
        int expected;
    } cases[] = {
        {0.5, 0},   {1.5, 2},      {2.5, 2},           {3.5, 4},          {-0.5, 0},
        {-1.5, -2}, {-2.5, -2},    {0.49999999999999994, 0}, {2.4, 2}, {2.6, 3},
        {-2.6, -3}, {2147483647.0, INT_MAX}, {2147483647.4, INT_MAX}, {-2147483648.0, INT_MIN},
        {-2147483648.5, INT_MIN},  // even neighbour is inside the range
    };
    for (const auto& c : cases) EXPECT_EQ(RoundToInt32(c.value), c.expected) << "value " << c.value;
}

// The caller's rounding mode, set for the scope (x87 and SSE both) and put back after it.
class RoundingMode {
public:
    // The old mode is read in the initialiser, before the body sets the new one; the other way
    // round the destructor would put back the wrong mode.
    explicit RoundingMode(int mode) : saved_(std::fegetround()) { std::fesetround(mode); }
    // Runs also when a failed ASSERT returns from the test early, so later tests do not inherit
    // the mode.
    ~RoundingMode() { std::fesetround(saved_); }

private:
    int saved_;
};

TEST(RoundHalfEven, TheCallersRoundingModeChangesNothing) {
    // Read through volatile so that nothing is folded at compile time, in the default mode.
    static volatile double values[] = {0.5,  1.5,  2.5, -0.5, -1.5, -2.5, 0.49999999999999994, -0.49999999999999994,
                                       2.4,  -2.6, 1e300, 4503599627370497.0, 0.0, -0.0, 2147483646.5};
    // Same order as values. 2147483646.5 is a tie that goes down to the even 2147483646, and
    // 4503599627370497 is 2^52 + 1, an odd whole number that must come back unchanged.
    const double expected[] = {0, 2, 2, 0, -2, -2, 0, 0, 2, -3, 1e300, 4503599627370497.0, 0, 0, 2147483646};
    const struct {
        int mode;
        const char* name;
    } modes[] = {{FE_TONEAREST, "nearest"}, {FE_UPWARD, "upward"}, {FE_DOWNWARD, "downward"}, {FE_TOWARDZERO, "toward zero"}};
    for (const auto& m : modes) {
        // Lives for one pass of the loop, so each mode is undone before the next is set.
        RoundingMode mode(m.mode);
        volatile double half = 0.5;
        // Only upward tells the modes apart here: 0.5 becomes 1 there, and 0 in the other three.
        if (m.mode == FE_UPWARD) {
            ASSERT_EQ(std::nearbyint(half), 1.0) << "the mode did not take effect";
        }
        for (size_t k = 0; k < std::size(values); ++k) {
            EXPECT_EQ(RoundHalfEven(values[k]), expected[k]) << m.name << ", value " << values[k];
            // 1e300 and 2^52 + 1 do not fit an int, so they are checked through RoundHalfEven
            // alone.
            if (std::fabs(expected[k]) <= INT_MAX) {
                EXPECT_EQ(RoundToInt32(values[k]), static_cast<int>(expected[k])) << m.name << ", value " << values[k];
            }
        }
        EXPECT_TRUE(std::isnan(RoundHalfEven(std::nan(""))));
        EXPECT_EQ(RoundHalfEven(-kInf), -kInf);
    }
}

TEST(RoundToInt32, OutOfRangeThrowsRangeError) {
    // 2147483647.5 is a tie whose even neighbour is 2147483648, one past INT_MAX, so it throws
    // where 2147483647.4 does not.
    for (double v : {std::nan(""), kInf, -kInf, 2147483647.5, 2147483648.0, -2147483649.0, 1e300}) {
        EXPECT_THROW(RoundToInt32(v), ERangeError) << "value " << v;
    }
}

// Cutting accepts more than rounding does: anything strictly between -2147483649 and 2147483648
// has a result, so 2147483647.9 gives INT_MAX.
TEST(TruncToInt32, CutsTowardZeroAndChecksTheRange) {
    EXPECT_EQ(TruncToInt32(2.9), 2);
    EXPECT_EQ(TruncToInt32(-2.9), -2);
    EXPECT_EQ(TruncToInt32(2147483647.9), INT_MAX);
    EXPECT_EQ(TruncToInt32(-2147483648.9), INT_MIN);
    for (double v : {std::nan(""), kInf, -kInf, 2147483648.0, -2147483649.0})
        EXPECT_THROW(TruncToInt32(v), ERangeError) << "value " << v;
}

TEST(Exceptions, RangeErrorMessageAndNarrowText) {
    try {
        throw ERangeError();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), L"Range check error");
        EXPECT_STREQ(e.what(), "Range check error");
    }
    Exception e(L"Grad \u00b0C");
    // U+00B0 is the bytes C2 B0 in UTF-8. The literal is split because C is a hex digit and would
    // otherwise be read as part of the \xb0 escape.
    EXPECT_STREQ(e.what(), "Grad \xc2\xb0" "C");
}

// Reading a typed value without a panel: every form a number takes, what is refused and why, and
// every value's own general text read back to a value with the same text.
#include "run/aids/value_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>

#include "platform/text/numbers.h"

using namespace varnodelt;

namespace {

struct ReadCase {
    const wchar_t* text;
    const wchar_t* unit;
    wchar_t separator;
    std::optional<double> value;  // none: refused
};

constexpr double kLargest = DBL_MAX;
constexpr double kTiniest = std::numeric_limits<double>::denorm_min();

const ReadCase kReadCases[] = {
    // The number, its sign and the separator of the locale.
    {L"7", L"V", L'.', 7},
    {L"+7", L"V", L'.', 7},
    {L"-7", L"V", L'.', -7},
    {L"\u22127", L"V", L'.', -7},  // the minus sign
    {L"3.25", L"", L'.', 3.25},
    {L"3,25", L"", L',', 3.25},
    {L".5", L"", L'.', 0.5},
    {L",5", L"", L',', 0.5},
    {L"3,5", L"", L'.', std::nullopt},  // the other locale's separator
    {L"3.5", L"", L',', std::nullopt},
    {L"--7", L"", L'.', std::nullopt},
    // Exponents, with and without their sign.
    {L"2.5e3", L"", L'.', 2500},
    {L"2.5E+3", L"", L'.', 2500},
    {L"2.5e-3", L"", L'.', 0.0025},
    {L"2.5E-3", L"", L'.', 0.0025},
    {L"25e\u22122", L"", L'.', 0.25},
    {L"1e-3 V", L"V", L'.', 0.001},
    {L"1e-3m", L"", L'.', 1e-6},  // exponent and prefix add up
    {L"4,7e-1 k", L"", L',', 470},
    {L"1 eV", L"eV", L'.', 1},  // an e without digits begins the unit
    {L"1e", L"", L'.', std::nullopt},
    {L"1e-", L"", L'.', std::nullopt},
    // Prefixes, the two micro signs among them, and the unit.
    {L"3p", L"", L'.', 3e-12},
    {L"3n", L"", L'.', 3e-9},
    {L"2.5\u00B5A", L"A", L'.', 2.5e-6},  // micro sign
    {L"2.5\u03BCA", L"A", L'.', 2.5e-6},  // Greek small mu
    {L"2,5 \u03BC", L"A", L',', 2.5e-6},
    {L"2.5uA", L"A", L'.', 2.5e-6},
    {L"3m", L"", L'.', 3e-3},
    {L"4.7k", L"\u03A9", L'.', 4700},
    {L"4,7 k\u03A9", L"\u03A9", L',', 4700},
    {L"3M", L"", L'.', 3e6},
    {L"3G", L"", L'.', 3e9},
    {L"1.5\u00A0TW", L"W", L'.', 1.5e12},
    {L"5 T", L"T", L'.', 5},
    {L"5 m", L"m", L'.', 5},  // the unit alone wins over a prefix
    {L"5 mm", L"m", L'.', 0.005},
    {L"7 A", L"V", L'.', std::nullopt},
    {L"7 kA", L"V", L'.', std::nullopt},
    {L"7 q", L"", L'.', std::nullopt},
    {L"4k7", L"", L'.', std::nullopt},
    {L"V", L"V", L'.', std::nullopt},
    // Blanks: space, tab, no-break space and narrow no-break space, around and between.
    {L"  7 V ", L"V", L'.', 7},
    {L"\t7\tV", L"V", L'.', 7},
    {L"\u00A07\u00A0V\u00A0", L"V", L'.', 7},
    {L"4,7\u00A0k\u03A9", L"\u03A9", L',', 4700},
    {L"4,7\u202Fk\u03A9", L"\u03A9", L',', 4700},
    {L"\u202F2,5\u202FmA\u202F", L"A", L',', 0.0025},
    {L"", L"V", L'.', std::nullopt},
    {L"\u00A0\u202F", L"V", L'.', std::nullopt},
    {L"abc", L"", L'.', std::nullopt},
    // The marks of direction that a right-to-left field holds or its user types.
    {L"\u20664.7 k\u03A9\u2069", L"\u03A9", L'.', 4700},
    {L"\u200F4,7\u200Ek\u200E", L"", L',', 4700},
    {L"\u2068-2\u202A.5\u202C\u2069", L"", L'.', -2.5},
    {L"\u2066\u2069", L"V", L'.', std::nullopt},
    // The ends of the Double range: the largest Double's own text reads as that Double.
    {L"1.79769313486232E308", L"", L'.', kLargest},
    {L"-1.79769313486232E308", L"", L'.', -kLargest},
    {L"\u22121,79769313486232E308 V", L"V", L',', -kLargest},
    {L"0.179769313486232e309", L"", L'.', kLargest},
    {L"1.79769313486232E305k", L"", L'.', kLargest},
    {L"1.7976931348623249E308", L"", L'.', kLargest},
    {L"1.797693134862325E308", L"", L'.', std::nullopt},  // half a step of 15 digits above: too large
    // The largest Double rounded for people, to fewer digits, is that Double; one step up is not.
    {L"1.8E308", L"", L'.', kLargest},
    {L"-1,798E308 V", L"V", L',', -kLargest},
    {L"1.79769E308", L"", L'.', 1.79769e308},
    {L"1.9E308", L"", L'.', std::nullopt},
    {L"1.799E308", L"", L'.', std::nullopt},
    {L"1.7978E308", L"", L'.', std::nullopt},
    {L"1e400", L"", L'.', std::nullopt},
    {L"1e308", L"", L'.', 1e308},
    {L"4.94065645841247E-324", L"", L'.', kTiniest},
    {L"1e-400", L"", L'.', 0},
    {L"0e999999", L"", L'.', 0},
};

// For messages: the text in ASCII, any other unit as \uXXXX.
std::string Narrow(const std::wstring& s) {
    std::string out;
    for (wchar_t c : s) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "\\u%04X", static_cast<unsigned>(c));
        out += c >= 0x20 && c < 0x7F ? std::string(1, static_cast<char>(c)) : std::string(hex);
    }
    return out;
}

TEST(ReadTypedValue, ReadsEachFormAndRefusesTheRest) {
    for (const ReadCase& c : kReadCases) {
        SCOPED_TRACE(testing::Message() << "\"" << Narrow(c.text) << "\" unit \"" << Narrow(c.unit) << "\" separator "
                                        << static_cast<char>(c.separator));
        const TypedValue read = ReadTypedValue(c.text, c.unit, c.separator);
        EXPECT_EQ(read.Value.has_value(), c.value.has_value()) << Narrow(read.Subject);
        if (read.Value && c.value) {
            EXPECT_EQ(*read.Value, *c.value);
            EXPECT_EQ(read.Refusal, TRefusal::None);
        } else if (!read.Value) {
            EXPECT_NE(read.Refusal, TRefusal::None);
        }
    }
}

TEST(ReadTypedValue, ARefusalSaysWhatWasNotRead) {
    const struct {
        const wchar_t* text;
        wchar_t separator;
        TRefusal refusal;
        const wchar_t* subject;
    } cases[] = {
        {L"", L'.', TRefusal::Empty, L""},
        {L"abc", L'.', TRefusal::NotANumber, L"abc"},
        {L"3,5", L'.', TRefusal::OtherSeparator, L""},
        {L"3.5", L',', TRefusal::OtherSeparator, L""},
        {L"7 q", L'.', TRefusal::NotPrefixOrUnit, L"q"},
        {L"1.9E308", L'.', TRefusal::TooLarge, L"1.9E308"},
    };
    for (const auto& c : cases) {
        const TypedValue read = ReadTypedValue(c.text, L"V", c.separator);
        EXPECT_FALSE(read.Value) << Narrow(c.text);
        EXPECT_EQ(read.Refusal, c.refusal) << Narrow(c.text);
        EXPECT_EQ(read.Subject, c.subject) << Narrow(c.text);
    }
}

TEST(ReadTypedValue, AVeryLongNumberBeyondTheRangeIsRefusedWhateverItsExponent) {
    // 1 and 400 zeros times 10^-50: 1E350, no matter that the exponent is negative.
    const std::wstring huge = L"1" + std::wstring(400, L'0') + L"e-50";
    EXPECT_FALSE(ReadTypedValue(huge, L"", L'.').Value);
    // 400 zeros after the point, then 1: below the smallest Double, so zero.
    const std::wstring tiny = L"0." + std::wstring(400, L'0') + L"1e+50";
    EXPECT_EQ(ReadTypedValue(tiny, L"", L'.').Value, 0.0);
}

// The general text of each, in either separator and with a unit or none, reads back to a value
// whose text is the same, with the same sign.
TEST(ReadTypedValue, EveryFiniteValuesTextReadsBack) {
    const double edges[] = {kLargest,
                            -kLargest,
                            std::nextafter(kLargest, 0.0),
                            DBL_MIN,
                            -DBL_MIN,
                            std::nextafter(DBL_MIN, 0.0),  // the largest subnormal
                            kTiniest,
                            -kTiniest,
                            0.0,
                            -0.0,
                            1e15,
                            999999999999999.0,
                            1e15 + 0.5,
                            9007199254740994.0,
                            0.1,
                            1.0 / 3,
                            -2.0 / 3,
                            0.00001,
                            0.000015,
                            1.5e-7,
                            123456.789,
                            1e300};
    for (const wchar_t separator : {L'.', L','}) {
        for (const std::wstring unit : {L"", L"\u03A9"}) {
            for (const double x : edges) {
                const std::wstring text = platform::FloatToStr(x, separator) + (unit.empty() ? L"" : L" " + unit);
                SCOPED_TRACE(Narrow(text));
                const TypedValue read = ReadTypedValue(text, unit, separator);
                ASSERT_TRUE(read.Value) << Narrow(read.Subject);
                EXPECT_EQ(platform::FloatToStr(*read.Value, separator), platform::FloatToStr(x, separator));
                if (x != 0) {
                    EXPECT_EQ(std::signbit(*read.Value), std::signbit(x));
                }
            }
        }
    }
}

// The same over every binary exponent of either sign, subnormals included, each with the
// smallest, largest and a few other fractions.
TEST(ReadTypedValue, EveryExponentsValuesReadBack) {
    constexpr uint64_t kFraction = (uint64_t{1} << 52) - 1;
    const uint64_t fractions[] = {0, 1, 2, 0x8000000000000, 0x5555555555555, 0xCCCCCCCCCCCCD, kFraction - 1, kFraction};
    int failures = 0;
    for (uint64_t exponent = 0; exponent < 0x7FF; ++exponent) {
        for (const uint64_t fraction : fractions) {
            for (const uint64_t sign : {uint64_t{0}, uint64_t{1} << 63}) {
                const double x = std::bit_cast<double>(sign | exponent << 52 | fraction);
                const std::wstring shown = platform::FloatToStr(x, L'.');
                const TypedValue read = ReadTypedValue(shown, L"", L'.');
                if (read.Value && platform::FloatToStr(*read.Value, L'.') == shown) continue;
                if (++failures <= 5) ADD_FAILURE() << Narrow(shown) << ": " << Narrow(read.Subject);
            }
        }
    }
    EXPECT_EQ(failures, 0);
}

TEST(ReadTypedValue, TheTextsOfNoNumberAreRefused) {
    for (const double x : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
        const TypedValue read = ReadTypedValue(platform::FloatToStr(x, L'.'), L"", L'.');
        EXPECT_FALSE(read.Value) << x;
        EXPECT_NE(read.Refusal, TRefusal::None);
    }
}

}  // namespace

// The maths library writes a dial's label with a point in every locale: the label's own text reads
// back there, and nothing else the field refuses is let through.
TEST(ReadDialText, TheMathsLibrarysPointIsReadWhereTheLabelHasItAndNowhereElse) {
    const struct {
        const wchar_t* text;
        wchar_t separator;
        bool labelPoint;
        std::optional<double> value;
    } cases[] = {
        {L"4.7k \u03A9", L',', true, 4700},   // a label of the maths library under a comma
        {L"2.2\u00B5 \u03A9", L',', true, 2.2e-6},
        {L"1e12 \u03A9", L',', true, 1e12},
        {L"4,7 k\u03A9", L',', true, 4700},   // the user's own form still reads
        {L"4.7k \u03A9", L',', false, std::nullopt},  // a general label: the field's refusal
        {L"4,7k \u03A9", L'.', true, std::nullopt},   // a comma under a point is no label's
        {L"NaN \u03A9", L',', true, std::nullopt},
        {L"Inf \u03A9", L',', true, std::nullopt},
        {L"-Inf \u03A9", L'.', true, std::nullopt},
        {L"0x10", L',', true, std::nullopt},
        {L"4.7.1k", L',', true, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.text));
        const TypedValue read = ReadDialText(c.text, L"\u03A9", c.separator, c.labelPoint);
        EXPECT_EQ(read.Value, c.value);
        if (!c.value) {
            EXPECT_NE(read.Refusal, TRefusal::None);
        }
        if (!c.labelPoint) {
            EXPECT_EQ(read.Refusal, ReadTypedValue(c.text, L"\u03A9", c.separator).Refusal);
        }
    }
}

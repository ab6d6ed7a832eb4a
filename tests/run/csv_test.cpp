// A recording's text read back with an RFC 4180 reader: the header's names in any script and
// with any punctuation, numbers that read back as the same double in any locale, empty fields
// for values not read.
#include "run/recording/csv.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "hostkit/csv_reader.h"

using namespace varnodelt;
using hostkit::ReadCsv;

namespace {

std::string Number(double v) {
    std::string s;
    AppendCsvNumber(s, v);
    return s;
}

// from_chars takes no notice of the locale and stops at the first character it cannot use, so the
// end pointer is checked too: a number followed by anything else is a failure.
double ReadBack(const std::string& s) {
    double v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    EXPECT_EQ(r.ec, std::errc()) << s;
    EXPECT_EQ(r.ptr, s.data() + s.size()) << s;
    return v;
}

TEST(Csv, TheHeaderReadsBackAsTheNamesWereGiven) {
    // Each name is given wide and as the UTF-8 bytes it must become, spelled as escapes. Commas,
    // quotes and line breaks are the characters that force quoting.
    const struct {
        const wchar_t* name;
        const char* utf8;
    } names[] = {
        {L"R1", "R1"},
        {L"a,b", "a,b"},
        {L"say \"hi\"", "say \"hi\""},
        {L"two\r\nlines", "two\r\nlines"},
        {L"lone\nLF", "lone\nLF"},
        {L"lone\rCR", "lone\rCR"},
        {L"", ""},
        {L" spaced ", " spaced "},
        {L"Сопротивление", "\xD0\xA1\xD0\xBE\xD0\xBF\xD1\x80\xD0\xBE\xD1\x82\xD0\xB8\xD0\xB2\xD0\xBB\xD0\xB5\xD0\xBD\xD0\xB8\xD0\xB5"},
        {L"電圧計", "\xE9\x9B\xBB\xE5\x9C\xA7\xE8\xA8\x88"},
        {L"مقياس", "\xD9\x85\xD9\x82\xD9\x8A\xD8\xA7\xD8\xB3"},
        {L"µA \U0001F600", "\xC2\xB5" "A \xF0\x9F\x98\x80"},
        {L"\"", "\""},
    };
    std::vector<std::string> utf8;
    for (const auto& n : names) {
        utf8.push_back(Utf8(n.name));
        EXPECT_EQ(utf8.back(), n.utf8);
    }
    std::string text;
    AppendCsvHeader(text, utf8);
    // Thirteen bytes: three of the mark, seven of "time_s," and three of "R1,".
    ASSERT_EQ(text.substr(0, 13), "\xEF\xBB\xBFtime_s,R1,") << "the mark, then the names unquoted where they may be";
    EXPECT_NE(text.find(",\"a,b\","), std::string::npos);
    // A quote inside a quoted field is written twice.
    EXPECT_NE(text.find(",\"say \"\"hi\"\"\","), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");

    const hostkit::TCsvText csv = ReadCsv(text);
    ASSERT_EQ(csv.Error, "") << "at " << csv.ErrorAt;
    EXPECT_TRUE(csv.Bom);
    EXPECT_TRUE(csv.EndsWithLineBreak);
    // One row, although three of the names contain line breaks: inside quotes a break belongs to
    // the field.
    ASSERT_EQ(csv.Rows.size(), 1u);
    // The time column comes before the names, which is why name i is in field i + 1.
    ASSERT_EQ(csv.Rows[0].size(), std::size(names) + 1);
    EXPECT_EQ(csv.Rows[0][0], "time_s");
    for (size_t i = 0; i < std::size(names); ++i) EXPECT_EQ(csv.Rows[0][i + 1], names[i].utf8) << "name " << i;
}

// A name a spreadsheet would run as a formula goes out after an apostrophe, quoted too where it
// needs quotes; numbers, negative ones included, stay as they are.
TEST(Csv, ATextThatASpreadsheetWouldRunGetsALeadingApostropheAndNumbersDoNot) {
    // Only the first character decides: "R=1" and " =spaced" go out unchanged. The apostrophe is
    // put inside the quotes, so "=1,2" is written as "'=1,2" between quotes, and a leading tab
    // gets the apostrophe but no quotes.
    const struct {
        const char* name;
        const char* field;  // as written in the header
    } cases[] = {
        {"=SUM(A1:A9)", "'=SUM(A1:A9)"},
        {"+1", "'+1"},
        {"-2", "'-2"},
        {"@cmd", "'@cmd"},
        {"\tTab", "'\tTab"},
        {"\rCR", "\"'\rCR\""},
        {"=1,2", "\"'=1,2\""},
        {"=\"x\"", "\"'=\"\"x\"\"\""},
        {"R=1", "R=1"},
        {"'quoted", "'quoted"},
        {" =spaced", " =spaced"},
        {"", ""},
    };
    std::vector<std::string> names;
    std::string expected = "\xEF\xBB\xBFtime_s";
    for (const auto& c : cases) {
        names.push_back(c.name);
        expected += std::string(",") + c.field;
    }
    expected += "\r\n";
    std::string text;
    AppendCsvHeader(text, names);
    EXPECT_EQ(text, expected);
    const hostkit::TCsvText csv = ReadCsv(text);
    ASSERT_EQ(csv.Error, "") << "at " << csv.ErrorAt;
    ASSERT_EQ(csv.Rows.size(), 1u);
    // The reader returns the apostrophe as part of the field, so it is taken off before comparing.
    // A name that began with an apostrophe of its own, such as 'quoted, must keep it.
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(hostkit::WithoutFormulaGuard(csv.Rows[0][i + 1]), cases[i].name) << "name " << i;

    // The minus sign that earns a name its apostrophe must not do so for a value, or a spreadsheet
    // would take the number for text. Negative zero keeps its sign.
    const double values[] = {-1.5, -0.0, -1e300, 2};
    const uint8_t read[] = {1, 1, 1, 1};
    std::string row;
    AppendCsvRow(row, 0.02, values, read);
    EXPECT_EQ(row, "0.02,-1.5,-0,-1e+300,2\r\n");
}

// Each length of UTF-8 at its edges, and surrogates at the ends of the text and beside each other.
TEST(Csv, EveryLengthOfUtf8ReadsBackAtItsEdges) {
    if constexpr (sizeof(wchar_t) != 2) GTEST_SKIP() << "UTF-16 texts only";
    // Builds a text from bare code units, because a lone surrogate cannot be written as a
    // universal character name in a literal.
    const auto w = [](std::initializer_list<unsigned> units) {
        std::wstring s;
        for (unsigned u : units) s.push_back(static_cast<wchar_t>(u));
        return s;
    };
    // Each pair of rows sits on a change of length: U+007F takes one byte and U+0080 two, U+07FF
    // two and U+0800 three. A high surrogate not followed by a low one is replaced alone, and
    // reading goes on at the next unit, so D800 D800 DC00 gives one replacement and then U+10000.
    const struct {
        std::wstring wide;
        const char* utf8;
    } cases[] = {
        {w({0x01}), "\x01"},
        {w({0x7F}), "\x7F"},
        {w({0x80}), "\xC2\x80"},
        {w({0x7FF}), "\xDF\xBF"},
        {w({0x800}), "\xE0\xA0\x80"},
        {w({0xD7FF}), "\xED\x9F\xBF"},
        {w({0xE000}), "\xEE\x80\x80"},
        {w({0xFFFF}), "\xEF\xBF\xBF"},
        {w({0xD800, 0xDC00}), "\xF0\x90\x80\x80"},   // U+10000, the first pair
        {w({0xDBFF, 0xDFFF}), "\xF4\x8F\xBF\xBF"},   // U+10FFFF, the last
        {w({0xD800}), "\xEF\xBF\xBD"},               // a high surrogate that ends the text
        {w({0xDFFF}), "\xEF\xBF\xBD"},               // a low one alone
        {w({'a', 0xDBFF}), "a\xEF\xBF\xBD"},
        {w({0xDC00, 0xD800}), "\xEF\xBF\xBD\xEF\xBF\xBD"},  // in the wrong order
        {w({0xD800, 0xD800, 0xDC00}), "\xEF\xBF\xBD\xF0\x90\x80\x80"},
        {w({0xD800, 'b', 0xDC00}), "\xEF\xBF\xBD" "b\xEF\xBF\xBD"},
        {w({0xD83D, 0xDE00, 0xD83D}), "\xF0\x9F\x98\x80\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        const std::string utf8 = Utf8(c.wide);
        // Reading the first unit relies on there being no empty text among the cases.
        EXPECT_EQ(utf8, c.utf8) << "unit " << std::hex << static_cast<unsigned>(c.wide[0]);
        std::string text;
        AppendCsvHeader(text, std::vector<std::string>{utf8, "x"});
        const hostkit::TCsvText csv = ReadCsv(text);
        ASSERT_EQ(csv.Error, "");
        // Field 0 is the time column, so the name under test is field 1.
        EXPECT_EQ(csv.Rows[0][1], c.utf8);
    }
}

TEST(Csv, AWideTextBecomesUtf8AndALoneSurrogateTheReplacementCharacter) {
    const struct {
        std::wstring wide;
        const char* utf8;
    } cases[] = {
        {L"A\u00E9\u20AC", "A\xC3\xA9\xE2\x82\xAC"},
        {L"\U0001F600", "\xF0\x9F\x98\x80"},
        {std::wstring{L'x', static_cast<wchar_t>(0xD83D)}, "x\xEF\xBF\xBD"},
        {std::wstring{static_cast<wchar_t>(0xDE00), L'y'}, "\xEF\xBF\xBDy"},
    };
    for (const auto& c : cases) EXPECT_EQ(Utf8(c.wide), c.utf8);
    // Where wchar_t has 32 bits two surrogates in a row are not a pair, so this case holds for
    // 16-bit units only.
    if constexpr (sizeof(wchar_t) == 2) {
        EXPECT_EQ(Utf8(std::wstring{static_cast<wchar_t>(0xD83D), static_cast<wchar_t>(0xDE00)}), "\xF0\x9F\x98\x80");
    }
}

TEST(Csv, ANumberIsTheShortestTextThatReadsBackAsTheSameDouble) {
    // 0.1 + 0.2 needs 17 digits to differ from 0.3, while 0.1 needs one. The form follows the
    // shorter text as well: 1e+21, but 123456789012345680 written out.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.1, "0.1"},
        {1.0 / 3, "0.3333333333333333"},
        {0.1 + 0.2, "0.30000000000000004"},
        {100, "100"},
        {4700, "4700"},
        {1e21, "1e+21"},
        {123456789012345680.0, "123456789012345680"},
        {9007199254740994.0, "9007199254740994"},
        {DBL_MAX, "1.7976931348623157e+308"},
        {-DBL_MAX, "-1.7976931348623157e+308"},
        {DBL_MIN, "2.2250738585072014e-308"},
        {5e-324, "5e-324"},
        {std::bit_cast<double>(uint64_t{0xB7}), "9.04e-322"},  // a digit's segment code, as the host wrote it
        {0.0, "0"},
        {-0.0, "-0"},
        {HUGE_VAL, "inf"},
        {-HUGE_VAL, "-inf"},
    };
    for (const auto& c : cases) {
        const std::string s = Number(c.value);
        EXPECT_EQ(s, c.text);
        // Compares the bits because == takes 0 and -0 for equal and would miss a lost sign.
        EXPECT_EQ(std::bit_cast<uint64_t>(ReadBack(s)), std::bit_cast<uint64_t>(c.value)) << s;
    }
    // Kept out of the table because a NaN's bits need not survive the trip through text; only
    // being a NaN counts.
    EXPECT_TRUE(std::isnan(ReadBack(Number(std::nan("")))));

    // Any bit pattern that is a number.
    std::mt19937_64 random(18);
    for (int i = 0; i < 200000; ++i) {
        // Random bits reach subnormals and extreme exponents far more often than random values in
        // a range would. The seed is fixed, so a failure comes back on the next run.
        const double v = std::bit_cast<double>(random());
        if (std::isnan(v)) continue;
        const std::string s = Number(v);
        // The length limit is checked along with the value, since the row limit used further down
        // is of the same kind.
        ASSERT_LE(s.size(), kCsvNumberMax);
        ASSERT_EQ(std::bit_cast<uint64_t>(ReadBack(s)), std::bit_cast<uint64_t>(v)) << s;
    }
}

TEST(Csv, NumbersKeepThePointInALocaleOfCommas) {
#ifdef _WIN32
    // Asserted, because in a locale with a point the rest would pass without showing anything.
    ASSERT_NE(std::setlocale(LC_ALL, "French_France.1252"), nullptr);
#else
    // A native build has the locales its machine installed (tools/setup.sh makes this one); a
    // CI machine without it fails rather than passing unseen.
    if (std::setlocale(LC_ALL, "fr_FR.UTF-8") == nullptr) {
        if (std::getenv("CI")) FAIL() << "no locale fr_FR.UTF-8 on this CI machine: run tools/setup.sh as root";
        GTEST_SKIP() << "no locale fr_FR.UTF-8 on this machine: run tools/setup.sh as root";
    }
#endif
    char printed[16];
    std::snprintf(printed, sizeof printed, "%.1f", 0.5);
    // printf follows the locale, so the comma here proves that the row below is written while the
    // comma locale is in force.
    EXPECT_STREQ(printed, "0,5") << "the locale took";
    std::string row;
    const double values[] = {1.5, -2.25};
    const uint8_t read[] = {1, 1};
    AppendCsvRow(row, 0.02, values, read);
    // Put back before the result is compared, so that the tests that follow run in the "C" locale
    // whatever comes out here.
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(row, "0.02,1.5,-2.25\r\n");
}

TEST(Csv, AValueNotReadIsAnEmptyField) {
    // A flag of 0 empties the field but keeps its comma, so the columns stay under their names: 1,
    // 2, 3 with flags 1, 0, 1 gives "1,,3" after the time. A zero that was read is written as "0"
    // and so differs from a value not read.
    const struct {
        std::vector<double> values;
        std::vector<uint8_t> read;
        const char* row;
    } cases[] = {
        {{1, 2, 3}, {1, 0, 1}, "1.5,1,,3\r\n"},
        {{1, 2, 3}, {0, 0, 0}, "1.5,,,\r\n"},
        {{0, 0}, {1, 1}, "1.5,0,0\r\n"},
        {{}, {}, "1.5\r\n"},
    };
    for (const auto& c : cases) {
        std::string text;
        AppendCsvRow(text, 1.5, c.values, c.read);
        EXPECT_EQ(text, c.row);
        // CsvRowMax takes the number of values without the time, and must cover the time and the
        // line end as well.
        EXPECT_LE(text.size(), CsvRowMax(c.values.size()));
        const hostkit::TCsvText csv = ReadCsv(text);
        ASSERT_EQ(csv.Error, "");
        ASSERT_EQ(csv.Rows.size(), 1u);
        ASSERT_EQ(csv.Rows[0].size(), c.values.size() + 1);
        for (size_t i = 0; i < c.values.size(); ++i) EXPECT_EQ(csv.Rows[0][i + 1].empty(), c.read[i] == 0);
    }
    std::string longest;
    // -DBL_MAX and -DBL_MIN both take 24 characters: a sign, 17 digits, a point and a
    // four-character exponent with its e. Four of them, three commas and the line end make 101,
    // which must fit the limit for three values.
    const std::vector<double> worst(3, -DBL_MAX);
    const std::vector<uint8_t> all(3, 1);
    AppendCsvRow(longest, -DBL_MIN, worst, all);
    EXPECT_LE(longest.size(), CsvRowMax(3));
}

// The reader that the tests and the demo trust must refuse what is not RFC 4180.
TEST(CsvReader, ReadsRfc4180AndRefusesTheRest) {
    // The refused texts are, in order, a quote inside an unquoted field, a quote never closed, a
    // character after the closing quote, a lone LF and a lone CR. Their rows stay empty because
    // they are not compared.
    const struct {
        const char* text;
        bool valid;
        std::vector<std::vector<std::string>> rows;
        bool endsWithLineBreak;
    } cases[] = {
        {"a,b\r\nc,d\r\n", true, {{"a", "b"}, {"c", "d"}}, true},
        {"a,b\r\nc,d", true, {{"a", "b"}, {"c", "d"}}, false},
        {"\"x\r\ny\",\"q\"\"\"\r\n", true, {{"x\r\ny", "q\""}}, true},
        {"a,\r\n,\r\n", true, {{"a", ""}, {"", ""}}, true},
        {"a\"b\r\n", false, {}, false},
        {"\"ab\r\n", false, {}, false},
        {"\"a\"b\r\n", false, {}, false},
        {"a\nb\r\n", false, {}, false},
        {"a\rb\r\n", false, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const hostkit::TCsvText csv = ReadCsv(c.text);
        EXPECT_EQ(csv.Error.empty(), c.valid) << csv.Error;
        // For a refused text only the error counts; what the reader had gathered until then is
        // left open.
        if (!c.valid) continue;
        EXPECT_FALSE(csv.Bom);
        EXPECT_EQ(csv.Rows, c.rows);
        EXPECT_EQ(csv.EndsWithLineBreak, c.endsWithLineBreak);
    }
}

}  // namespace

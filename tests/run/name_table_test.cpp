// The names kept once per panel: each read back as it was added, empty ones and the last one
// included, and the buffer growing under earlier views taken again afterwards.
#include "run/base/name_table.h"

#include <gtest/gtest.h>

#include <string>

namespace varnodelt {
namespace {

TEST(NameTable, EachNameReadsBackInItsPlace) {
    TNameTable names;
    const std::wstring added[] = {L"R1", L"", L"LED12", L"\u00e9\u4e2d", L"", L"K3"};
    for (const std::wstring& n : added) names.Add(n);
    ASSERT_EQ(names.Count(), std::size(added));
    for (size_t t = 0; t < std::size(added); ++t) EXPECT_EQ(names.Name(t), added[t]) << t;
    EXPECT_EQ(names.TotalLength(), 11u);
}

TEST(NameTable, PastTheEndAndAfterClearAreEmpty) {
    TNameTable names;
    EXPECT_TRUE(names.Name(0).empty());
    names.Add(L"S1");
    EXPECT_TRUE(names.Name(1).empty());
    EXPECT_TRUE(names.Name(static_cast<size_t>(-1)).empty());
    names.Clear();
    EXPECT_EQ(names.Count(), 0u);
    EXPECT_TRUE(names.Name(0).empty());
    names.Add(L"T2");
    EXPECT_EQ(names.Name(0), L"T2");
}

TEST(NameTable, ManyNamesKeepTheirPlacesAsTheBufferGrows) {
    TNameTable names;
    for (int t = 0; t < 65535; ++t) names.Add(L"C" + std::to_wstring(t));
    ASSERT_EQ(names.Count(), 65535u);
    for (int t : {0, 9, 10, 999, 32768, 65534}) EXPECT_EQ(names.Name(t), L"C" + std::to_wstring(t)) << t;
}

// A name's first unit is one of the distinct ones, in the order first seen; an empty name, and
// every name once 255 distinct units are taken, is one a search must compare whole.
TEST(NameTable, EachNameKnowsItsFirstUnitAmongTheDistinctOnes) {
    TNameTable names;
    for (const wchar_t* n : {L"R1", L"LED12", L"", L"r2", L"R3", L"\u00e9x"}) names.Add(n);
    ASSERT_EQ(names.FirstUnitCount(), 4u);
    const wchar_t firsts[] = {L'R', L'L', L'r', L'\u00e9'};
    for (size_t k = 0; k < 4; ++k) EXPECT_EQ(names.FirstUnit(k), firsts[k]) << k;
    const uint8_t expected[] = {0, 1, TNameTable::kAnyFirst, 2, 0, 3};
    for (size_t t = 0; t < std::size(expected); ++t) EXPECT_EQ(names.FirstOf(t), expected[t]) << t;
    EXPECT_EQ(names.FirstOf(6), TNameTable::kAnyFirst) << "past the end";

    TNameTable many;
    for (wchar_t c = 0x100; c < 0x100 + 300; ++c) many.Add(std::wstring(1, c) + L"1");
    EXPECT_EQ(many.FirstUnitCount(), 255u);
    EXPECT_EQ(many.FirstOf(254), 254);
    EXPECT_EQ(many.FirstOf(255), TNameTable::kAnyFirst);
    EXPECT_EQ(many.FirstOf(299), TNameTable::kAnyFirst);
    many.Add(L"\u0100again");
    EXPECT_EQ(many.FirstOf(300), 0) << "a unit seen before keeps its index";
    many.Clear();
    EXPECT_EQ(many.FirstUnitCount(), 0u);
    many.Add(L"Z");
    EXPECT_EQ(many.FirstOf(0), 0);
}

}  // namespace
}  // namespace varnodelt

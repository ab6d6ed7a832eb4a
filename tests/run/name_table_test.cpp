// The names kept once per panel: each read back as it was added, empty ones and the last one
// included, and the buffer growing under earlier views taken again afterwards.
#include "run/name_table.h"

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

}  // namespace
}  // namespace varnodelt

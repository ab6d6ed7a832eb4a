// The panel's kept layout: an entry reads back as written and a damaged or foreign one not at
// all, each circuit has its own key, a place off every work area comes back onto the nearest,
// and the least recently used circuits are the ones dropped.
#include "run/presets/layout_entry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace varnodelt;

namespace {

// Checks the kept layout on plain values, with no panel or monitor needed: text written and read
// back, keys built from names and kinds, rectangles moved into work areas, and the choice of
// entries to drop. Sample feeds only the first test, which compares it with what is read back and
// also cuts and alters its text to make bad entries. The tests share no changing state, so they
// can run in any order.
TPanelLayout Sample() {
    TPanelLayout l;
    l.Place = {-1200, 40, -900, 640};  // on a monitor left of the main one
    l.Scroll = 3120;
    l.Dpi = 144;
    l.Digits = 6;
    l.ValuesOnFace = false;
    l.Plotted = {0, 17, 65534};
    // Larger than 32 bits can hold, so a time of use cut short on the way out or back would fail
    // the comparison.
    l.Used = 1234567890123ull;
    return l;
}

TEST(LayoutEntry, ReadsBackAsWrittenAndADamagedOrForeignOneNotAtAll) {
    const std::string good = WriteLayoutEntry(Sample());
    ASSERT_EQ(ReadLayoutEntry(good), Sample());
    // The rows from "a place of three numbers" on are entries written by hand with one field wrong
    // or left out, so a refusal comes from that field. The version row needs the writer to put no
    // space after the colon: otherwise find gives npos and replace throws. The row of foreign
    // bytes passes its length, since the zero byte would otherwise end the string.
    const struct {
        const char* what;
        std::string text;
    } bad[] = {
        {"empty", ""},
        {"cut short", good.substr(0, good.size() - 3)},
        {"bytes of another program", std::string("\x01\x02\x00\xFF", 4)},
        {"another format", R"({"format":"other","version":1})"},
        {"a later version", [&] { std::string s = good; s.replace(s.find("\"version\":1"), 11, "\"version\":2"); return s; }()},
        {"a place of three numbers", R"({"format":"varnodelt-layout","version":1,"used":1,"place":[0,0,10],"scroll":0,"dpi":96,"digits":4,"valuesOnFace":true,"plotted":[]})"},
        {"an empty place", R"({"format":"varnodelt-layout","version":1,"used":1,"place":[10,10,10,50],"scroll":0,"dpi":96,"digits":4,"valuesOnFace":true,"plotted":[]})"},
        {"a place beyond 32 bits", R"({"format":"varnodelt-layout","version":1,"used":1,"place":[0,0,4294967296,50],"scroll":0,"dpi":96,"digits":4,"valuesOnFace":true,"plotted":[]})"},
        {"a negative scroll", R"({"format":"varnodelt-layout","version":1,"used":1,"place":[0,0,10,50],"scroll":-5,"dpi":96,"digits":4,"valuesOnFace":true,"plotted":[]})"},
        {"no pixels per inch", R"({"format":"varnodelt-layout","version":1,"used":1,"place":[0,0,10,50],"scroll":0,"digits":4,"valuesOnFace":true,"plotted":[]})"},
        {"no digits", R"({"format":"varnodelt-layout","version":1,"used":1,"place":[0,0,10,50],"scroll":0,"dpi":96,"valuesOnFace":true,"plotted":[]})"},
        {"digits beyond a double's", R"({"format":"varnodelt-layout","version":1,"used":1,"place":[0,0,10,50],"scroll":0,"dpi":96,"digits":99,"valuesOnFace":true,"plotted":[]})"},
        {"a plotted name", R"({"format":"varnodelt-layout","version":1,"used":1,"place":[0,0,10,50],"scroll":0,"dpi":96,"digits":4,"valuesOnFace":true,"plotted":["R1"]})"},
    };
    for (const auto& c : bad) EXPECT_FALSE(ReadLayoutEntry(c.text).has_value()) << c.what;
}

TEST(LayoutEntry, EachCircuitHasItsOwnKey) {
    // Parts are added in the order listed, which lets the cases below vary order as well as
    // content.
    auto key = [](std::vector<std::pair<std::string, uint8_t>> parts) {
        TCircuitKey k;
        for (const auto& [name, kind] : parts) k.Add(name, kind);
        return k.Name();
    };
    const std::string base = key({{"R1", 3}, {"SW1", 1}, {"L1", 2}});
    EXPECT_EQ(base.size(), 16u);
    EXPECT_EQ(base, key({{"R1", 3}, {"SW1", 1}, {"L1", 2}}));
    EXPECT_NE(base, key({{"R1", 3}, {"SW1", 1}, {"L1", 5}}));   // another kind
    EXPECT_NE(base, key({{"R1", 3}, {"SW2", 1}, {"L1", 2}}));   // another name
    EXPECT_NE(base, key({{"SW1", 1}, {"R1", 3}, {"L1", 2}}));   // another order
    EXPECT_NE(base, key({{"R1", 3}, {"SW1", 1}}));              // one fewer
    // Joined together, the names are R12 on both sides and the kinds are equal, so the keys differ
    // only if the place where one name ends counts too.
    EXPECT_NE(key({{"R1", 3}, {"2", 3}}), key({{"R", 3}, {"12", 3}}));
}

TEST(LayoutEntry, APlaceOffEveryWorkAreaComesBackOntoTheNearest) {
    // The sides are left, top, right, bottom, and the two areas meet at x = 0. A place keeps its
    // size unless the area is smaller: 1852 to 2200 is 348 wide, so its left side becomes 1920 -
    // 348 = 1572, while a height of 900 is cut to 738. The place from -100 to 200 has 100 columns
    // on the left area and 200 on main, so main takes it.
    const TLayoutRect main{0, 0, 1920, 1040}, left{-1280, 0, 0, 984};
    const struct {
        const char* what;
        TLayoutRect place;
        std::vector<TLayoutRect> areas;
        TLayoutRect want;
    } cases[] = {
        {"inside", {100, 100, 400, 700}, {main}, {100, 100, 400, 700}},
        {"partly beyond the area's edge", {1900 - 48, 500, 2200, 900}, {main}, {1572, 500, 1920, 900}},
        {"across two monitors, onto the one it overlaps most", {-100, 100, 200, 400}, {main, left}, {0, 100, 300, 400}},
        {"the monitor shrank under it", {1500, 700, 1800, 1000}, {{0, 0, 1024, 738}}, {724, 438, 1024, 738}},
        {"taller than the area now", {1500, 100, 1800, 1000}, {{0, 0, 1024, 738}}, {724, 0, 1024, 738}},
        {"above every area", {100, -500, 400, -30}, {main}, {100, 0, 400, 470}},
        {"the left monitor gone", {-1200, 40, -900, 640}, {main}, {0, 40, 300, 640}},
        {"the left monitor there", {-1200, 40, -900, 640}, {main, left}, {-1200, 40, -900, 640}},
        {"nearer the left monitor", {-3000, 100, -2700, 400}, {main, left}, {-1280, 100, -980, 400}},
        {"no work area known", {5000, 5000, 5300, 5600}, {}, {5000, 5000, 5300, 5600}},
    };
    for (const auto& c : cases) EXPECT_EQ(BringInside(c.place, c.areas), c.want) << c.what;
}

TEST(LayoutEntry, TheLeastRecentlyUsedAreDropped) {
    std::vector<uint64_t> used;
    // 37 is odd and so shares no factor with 64: the products modulo 64 give each of 1000 to 1063
    // once, out of order.
    for (uint64_t k = 0; k < 64; ++k) used.push_back(1000 + (k * 37) % 64);  // 64 circuits in some order
    EXPECT_TRUE(EntriesToDrop(used, kLayoutsKept).empty());
    used.push_back(5000);  // the 65th
    const std::vector<size_t> drop = EntriesToDrop(used, kLayoutsKept);
    ASSERT_EQ(drop.size(), 1u);
    // The result holds indices into used, not times, and the list itself is left as it was, so
    // 1000 is still there for the next call.
    EXPECT_EQ(used[drop[0]], 1000u);
    used.push_back(5001);
    used.push_back(999);
    // 67 entries are three too many. The oldest comes first whatever its place in the list: 999
    // was added last and yet leads.
    const std::vector<size_t> three = EntriesToDrop(used, kLayoutsKept);
    ASSERT_EQ(three.size(), 3u);
    EXPECT_EQ(used[three[0]], 999u);
    EXPECT_EQ(used[three[1]], 1000u);
    EXPECT_EQ(used[three[2]], 1001u);
}

}  // namespace

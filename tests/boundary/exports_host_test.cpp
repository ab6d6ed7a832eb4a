// The exports as a host reaches them: through varnodelt.dll loaded by name.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "tests/support/host.h"
#include "tests/support/plugin.h"

using namespace testhost;

namespace {

// Calls the plugin's exports and checks what lands in memory owned by the host: counted byte
// strings, zero-ended wide text, a bitmap handle, table rows and an array of doubles. Buffers are
// filled with a known pattern beforehand, so that a write past the allowed end shows up. A refused
// call is recognised by the range-error count going up by one, so tests that expect success also
// check that the count stays 0.
struct Counted {
    std::array<uint8_t, 257> bytes;
    // Byte 0 holds the count and up to 255 characters follow, which leaves byte 256 as a guard
    // even for the longest text.
    Counted() { bytes.fill(0xAA); }
    std::string Text() const { return std::string(reinterpret_cast<const char*>(&bytes[1]), bytes[0]); }
};

class Exports : public ::testing::Test {
protected:
    Plugin plugin;
    RangeErrors rangeErrors;
};

TEST_F(Exports, IdentityGivesTheFiveTextsCutToTheLowByteOfEachCapacity) {
    struct Case {
        // Just the low byte counts: 256 gives 0, 260 gives 4, and -1 gives 255, which is room for
        // all 18 characters.
        int32_t capacity;
        size_t expected;  // characters of the description
    } cases[] = {{255, 18}, {18, 18}, {4, 4}, {1, 1}, {0, 0}, {256, 0}, {256 + 4, 4}, {-1, 18}};
    for (const auto& c : cases) {
        Counted d[5];
        plugin.Identity(d[0].bytes.data(), c.capacity, d[1].bytes.data(), 255, d[2].bytes.data(), 255,
                        d[3].bytes.data(), 255, d[4].bytes.data(), 255);
        SCOPED_TRACE(c.capacity);
        EXPECT_EQ(d[0].Text(), std::string("Composants Visuels").substr(0, c.expected));
        // Nothing after the text is written.
        EXPECT_EQ(d[0].bytes[1 + c.expected], 0xAA);
        EXPECT_FALSE(d[1].Text().empty());
        EXPECT_EQ(d[2].Text(), "V16.0");
        EXPECT_FALSE(d[3].Text().empty());
        EXPECT_EQ(d[4].Text(), "Varnodelt");
    }
    EXPECT_EQ(rangeErrors.Count(), 0);
}

TEST_F(Exports, GetTypOpIsNine) { EXPECT_EQ(plugin.GetTypOp(), 9); }

TEST_F(Exports, GetParamCopiesTextOneInTheLanguageCutToTheCapacity) {
    struct Case {
        uint16_t lang;
        // Counted in wide characters with the closing zero included: "Unusable;" has 9, so 10
        // holds it whole, 9 drops the semicolon and 1 leaves just the zero.
        int32_t capacity;
        std::wstring expected;
    } cases[] = {
        {9, 100, L"Unusable;"}, {9, 10, L"Unusable;"}, {9, 9, L"Unusable"}, {9, 5, L"Unus"},
        {9, 1, L""},            {12, 100, L"Inutilisable;"}, {3, 100, L"Unusable;"}, {0, 100, L"Unusable;"},
        {22, 100, L"In\u00fatil;"}, {25, 4, L"\u043d\u0435\u043f"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang * 1000 + c.capacity);
        std::array<wchar_t, 128> text;
        text.fill(L'#');
        uint64_t bitmap = 0;
        plugin.GetParam(text.data(), c.capacity, &bitmap, c.lang);
        EXPECT_EQ(std::wstring(text.data()), c.expected);
        // The place just after the closing zero must keep its fill.
        EXPECT_EQ(text[c.expected.size() + 1], L'#');
        ASSERT_NE(bitmap, 0u);
        BITMAP info{};
        ASSERT_EQ(GetObjectW(reinterpret_cast<HBITMAP>(bitmap), sizeof info, &info), int(sizeof info));
        EXPECT_EQ(info.bmWidth, 16);
        EXPECT_EQ(info.bmHeight, 16);
        // Each GetParam call hands out a bitmap, so it is given back before the next case.
        plugin.SupImage(&bitmap);
        EXPECT_EQ(bitmap, 0u);
    }
    EXPECT_EQ(rangeErrors.Count(), 0);
}

TEST_F(Exports, GetParamWithoutRoomRaisesARangeErrorAndWritesNothing) {
    for (int32_t capacity : {0, -1, INT32_MIN}) {
        wchar_t text[4] = {L'#', L'#', L'#', L'#'};
        // Not a handle, just a value that would reveal a store into the variable.
        uint64_t bitmap = 77;
        const int before = rangeErrors.Count();
        plugin.GetParam(text, capacity, &bitmap, 9);
        EXPECT_EQ(rangeErrors.Count(), before + 1) << capacity;
        EXPECT_EQ(text[0], L'#');
        EXPECT_EQ(bitmap, 77u);
    }
}

TEST_F(Exports, SupImageDeletesTheBitmapAndClearsTheVariable) {
    uint64_t bitmap = 0;
    wchar_t text[16];
    plugin.GetParam(text, 16, &bitmap, 9);
    // Kept aside because SupImage zeroes the variable, and the old handle is needed to see that
    // the object itself is gone.
    const uint64_t handed = bitmap;
    ASSERT_EQ(GetObjectType(reinterpret_cast<HGDIOBJ>(handed)), DWORD(OBJ_BITMAP));
    plugin.SupImage(&bitmap);
    EXPECT_EQ(bitmap, 0u);
    EXPECT_EQ(GetObjectType(reinterpret_cast<HGDIOBJ>(handed)), 0u);
    // A variable that is already 0 is accepted and raises no range error.
    plugin.SupImage(&bitmap);
    EXPECT_EQ(bitmap, 0u);
    EXPECT_EQ(rangeErrors.Count(), 0);
}

TEST_F(Exports, ZOzavozaMarksTheOwnRowsBeforeTheFirstRowWithoutHandle) {
    struct Case {
        const char* name;
        std::vector<TabLibDll> rows;
        // The mark is 2 whatever the row's handle: in "two own rows" the handles are 2 and 3, and
        // both rows get 2. A row with handle 0 ends the walk, so an own row at or behind it keeps
        // 0.
        std::vector<uint8_t> divers;  // expected afterwards
    } cases[] = {
        {"own row in capitals", {Row(L"trilvane.dll", 1), Row(L"VARNODELT.DLL", 2), Row(L"x.dll", 3)}, {0, 2, 0}},
        {"mixed case", {Row(L"VarNodelt.Dll", 2)}, {2}},
        {"trailing blank", {Row(L"varnodelt.dll ", 2)}, {0}},
        {"leading path", {Row(L"c:\\varnodelt.dll", 2)}, {0}},
        {"after a row without handle", {Row(L"a.dll", 1), Row(L"b.dll", 0), Row(L"varnodelt.dll", 2)}, {0, 0, 0}},
        {"own row without handle", {Row(L"varnodelt.dll", 0)}, {0}},
        {"two own rows", {Row(L"varnodelt.dll", 2), Row(L"varnodelt.dll", 3)}, {2, 2}},
        {"17 characters", {Row(L"varnodelt.dllxxxx", 2)}, {0}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        HostArray<TabLibDll> table(c.rows.size());
        for (size_t k = 0; k < c.rows.size(); ++k) {
            c.rows[k].Divers = 0;
            table[k] = c.rows[k];
        }
        std::vector<TabLibDll> before(table.Var(), table.Var() + table.Length());
        plugin.ZOzavoza(11, 12, 9, table.Ref());
        for (size_t k = 0; k < c.rows.size(); ++k) {
            EXPECT_EQ(table[k].Divers, c.divers[k]) << k;
            // Takes over the one field allowed to change, so that comparing the whole record
            // covers everything else.
            before[k].Divers = table[k].Divers;
            EXPECT_EQ(std::memcmp(&before[k], &table[k], sizeof(TabLibDll)), 0) << "row changed " << k;
        }
        // The call must leave the host's array with the single reference it came with.
        EXPECT_EQ(table.RefCount(), 1);
        EXPECT_EQ(table.Length(), c.rows.size());
    }
    HostArray<TabLibDll> empty;
    plugin.ZOzavoza(11, 12, 9, empty.Ref());
    EXPECT_EQ(empty.Var(), nullptr);
    EXPECT_EQ(rangeErrors.Count(), 0);
}

TEST_F(Exports, CopyParamWritesTheRunStateAtTheIndexOrRaisesARangeError) {
    HostArray<double> parameters(40);
    for (size_t k = 0; k < 40; ++k) parameters[k] = 7.0;
    EXPECT_EQ(plugin.CopyParam(parameters.Ref(), 39), 0);
    EXPECT_EQ(parameters[39], 0.0);
    EXPECT_EQ(rangeErrors.Count(), 0);

    for (int32_t index : {40, -1, INT32_MAX}) {
        const int before = rangeErrors.Count();
        plugin.CopyParam(parameters.Ref(), index);
        EXPECT_EQ(rangeErrors.Count(), before + 1) << index;
    }
    for (size_t k = 0; k < 39; ++k) EXPECT_EQ(parameters[k], 7.0) << k;

    HostArray<double> none;
    plugin.CopyParam(none.Ref(), 0);
    // Three errors from the indexes above plus one here, as an empty array has no element 0.
    EXPECT_EQ(rangeErrors.Count(), 4);
}

}  // namespace

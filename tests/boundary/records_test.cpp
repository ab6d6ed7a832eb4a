// Host records from inside: checked element access, text fields, the name match, the
// component's name, and the walk of ZOzavoza that finds the maths library.
#include <gtest/gtest.h>

#include "boundary/exports.h"
#include "boundary/host_tables.h"
#include "boundary/module_state.h"
#include "tests/support/host.h"

using namespace testhost;

namespace {

// Calls the record helpers and ZOzavoza directly in the test's own process, so that module
// variables such as MathLib, HostWnd and NumLg can be set and read. A TableRef is bound to the
// host's array variable, not to its current block, and therefore stays usable when the array is
// reallocated or set to nil. The walk tests reset the module state before and after, because
// ZOzavoza leaves its results there.
TEST(TableRef, ReadsTheVariableAndItsCountAtEveryAccess) {
    HostArray<double> table(3);
    const TableRef<double> ref(table.Ref());
    ref[2] = 5.0;
    EXPECT_EQ(table[2], 5.0);
    EXPECT_THROW(ref[3], platform::ERangeError);
    EXPECT_THROW(ref[-1], platform::ERangeError);

    table.Resize(10);  // a new block, as a host's reallocation gives
    EXPECT_EQ(ref.Count(), 10);
    ref[9] = 1.0;
    EXPECT_EQ(table[9], 1.0);
    EXPECT_EQ(table[2], 5.0);
    // The outgrown block must not be written, which would happen if ref had kept the old data
    // pointer.
    EXPECT_TRUE(table.RetiredUntouched());

    table.SetNil();
    EXPECT_EQ(ref.Count(), 0);
    EXPECT_THROW(ref[0], platform::ERangeError);
    EXPECT_THROW(TableRef<double>()[0], platform::ERangeError);
}

TEST(OwnDynArray, GrowsWithZerosKeepsContentsAndHasTheHostLayout) {
    OwnDynArray<TTypeCompoDonVisual> visu;
    EXPECT_EQ(*visu.Variable(), nullptr);
    visu.SetLength(2);
    // Bound before the array grows; the reads after SetLength(5) reach the new block through this
    // same reference.
    TableRef<TTypeCompoDonVisual> ref(visu.Variable());
    ref[1].Min = 3.0;
    visu.SetLength(5);
    EXPECT_EQ(ref[1].Min, 3.0);
    EXPECT_EQ(ref[4].Max, 0.0);
    EXPECT_EQ(DynArrayLength(*visu.Variable()), 5);
    visu.Clear();
    EXPECT_EQ(ref.Count(), 0);
}

TEST(Records, TextFieldsRunToTheFirstZeroOrTheWholeField) {
    TabLibDll row = Row(L"abcdefghijklmnopq", 1);  // 17 characters, no zero
    EXPECT_EQ(FieldText(row.Name), L"abcdefghijklmnopq");
    // The text now ends after three letters, though others remain behind the zero.
    row.Name[3] = 0;
    EXPECT_EQ(FieldText(row.Name), L"abc");
}

TEST(Records, NameMatchLowersOnlyAToZ) {
    struct Case {
        const wchar_t* name;
        bool matches;
    } cases[] = {
        {L"trilvane.dll", true},   {L"TRILVANE.DLL", true},   {L"TrilVane.Dll", true},
        {L"trilvane.dll ", false}, {L" trilvane.dll", false}, {L"trilvane.dl", false},
        {L"trilvane.dllx", false}, {L"trilv\u00c1ne.dll", false}, {L"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(NameMatches(Row(c.name, 1), L"trilvane.dll"), c.matches) << c.name;
}

TEST(Records, ComponentNameIsTheTypeTextFollowedByTheRank) {
    struct Case {
        const wchar_t* type;
        uint16_t rang;
        const wchar_t* name;
    } cases[] = {
        {L"Switch", 1, L"Switch1"},
        {L"R", 12, L"R12"},
        {L"ABCDEFGHIJ", 65535, L"ABCDEFGHIJ65535"},   // the whole field, no zero in it
        {L"ABCDEFGHIJKLM", 7, L"ABCDEFGHIJ7"},        // cut to the field's ten characters
        {L"Lamp ", 0, L"Lamp 0"},
        {L"", 40, L"40"},
    };
    // The rank is appended as an unsigned decimal without separator or padding, and rank 0 is
    // written too: "Lamp " keeps its blank and gives "Lamp 0".
    for (const auto& c : cases) EXPECT_EQ(ComponentName(Component(1, c.type, c.rang)), c.name) << c.name;
}

class ZOzavozaWalk : public ::testing::Test {
protected:
    void SetUp() override { ResetBoundaryState(); }
    void TearDown() override { ResetBoundaryState(); }
};

TEST_F(ZOzavozaWalk, TakesTheLastMathLibraryBeforeTheFirstRowWithoutHandle) {
    struct Case {
        const char* name;
        std::vector<TabLibDll> rows;
        uint64_t mathLib;
    } cases[] = {
        {"found", {Row(L"a.dll", 5), Row(L"Trilvane.DLL", 7)}, 7},
        {"last of two", {Row(L"trilvane.dll", 7), Row(L"trilvane.dll", 8)}, 8},
        {"after a row without handle", {Row(L"a.dll", 0), Row(L"trilvane.dll", 7)}, 3},
        {"trailing blank", {Row(L"trilvane.dll ", 7)}, 3},
        {"empty table", {}, 3},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A walk that finds no match must leave this value alone. A match stores the row's handle
        // and a later one replaces it, so handles 7 and 8 end as 8.
        MathLib = reinterpret_cast<HMODULE>(3);  // the previous value
        HostArray<TabLibDll> table(c.rows.size());
        for (size_t k = 0; k < c.rows.size(); ++k) table[k] = c.rows[k];
        varnodelt::ZOzavoza(21, 22, 7, table.Ref());
        EXPECT_EQ(reinterpret_cast<uint64_t>(MathLib), c.mathLib);
        // Window and language are stored even when the table is empty.
        EXPECT_EQ(HostWnd, reinterpret_cast<HWND>(22));
        EXPECT_EQ(NumLg, 7);
    }
}

TEST_F(ZOzavozaWalk, KeepsAnUnacceptedLanguageUntilTheNextLookup) {
    HostArray<TabLibDll> table;
    varnodelt::ZOzavoza(1, 2, 3, table.Ref());
    // ZOzavoza stores the number as it came; LangStr is what turns a language such as 3 into 9.
    EXPECT_EQ(NumLg, 3);
}

}  // namespace

// Settings files: what is written reads back bit for bit whatever the names and the locale, a
// bad file is refused whole for the reason it is bad, and entries find their inputs by name and
// kind, then by index where names repeat.
#include "run/presets/preset_file.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <clocale>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace varnodelt;

namespace {

// The values are ones that a careless number format would lose: a negative zero, a subnormal, the
// largest double, an integer beyond 2^53 and fractions with no exact binary form. The names cover
// an empty one, a repeat, characters that JSON must escape and UTF-8 of two, three and four bytes.
// 4294967295 is the largest index that 32 bits hold.
std::vector<TPresetInput> EveryKindAndOddNames() {
    return {
        {"R1", 0, TInputKind::Dial, 4700.0},
        {"SW1", 1, TInputKind::Switch, 1.0},
        {"SW2", 2, TInputKind::Switch, 0.0},
        {"R1", 7, TInputKind::Dial, 0.1},  // a repeated name
        {"", 8, TInputKind::Dial, -0.0},
        {"quote \" back\\slash, comma;\ttab\nline", 9, TInputKind::Dial, DBL_MIN / 4},  // subnormal
        {"\xD0\xA0\xD0\xB5\xD0\xB7\xE6\x8A\xB5\xE6\x8A\x97 \xF0\x9F\x94\x8C", 10, TInputKind::Dial, DBL_MAX},
        {"C3", 4294967295u, TInputKind::Dial, -1.2345678901234567e-300},
        {"big", 12, TInputKind::Dial, 123456789012345680.0},
        {"third", 13, TInputKind::Dial, 1.0 / 3.0},
    };
}

void ExpectSame(const std::vector<TPresetInput>& want, const std::vector<TPresetInput>& got) {
    // Guards the indexing below. A failure here returns from this helper only, not from the test
    // that called it.
    ASSERT_EQ(want.size(), got.size());
    for (size_t k = 0; k < want.size(); ++k) {
        EXPECT_EQ(want[k].Name, got[k].Name) << k;
        EXPECT_EQ(want[k].Index, got[k].Index) << k;
        EXPECT_EQ(want[k].Kind, got[k].Kind) << k;
        // Compared as bits because -0.0 == 0.0 is true, so a lost sign would pass an ordinary
        // comparison.
        EXPECT_EQ(std::bit_cast<uint64_t>(want[k].Value), std::bit_cast<uint64_t>(got[k].Value)) << k;
    }
}

TEST(PresetFile, EveryKindAndNameReadsBackBitForBit) {
    const std::vector<TPresetInput> inputs = EveryKindAndOddNames();
    const std::string text = WritePreset(inputs);
    const TPresetRead r = ReadPreset(text);
    ASSERT_EQ(r.Refusal, TPresetRefusal::None) << text;
    ExpectSame(inputs, r.Inputs);
    // The shortest text: a third is its 17 digits, no more.
    EXPECT_NE(text.find("\"value\": 0.3333333333333333}"), std::string::npos) << text;
    // The reader refuses a file that lacks either of these two fields, so their spelling is part
    // of the format.
    EXPECT_NE(text.find("\"format\": \"varnodelt-settings\""), std::string::npos);
    EXPECT_NE(text.find("\"version\": 1"), std::string::npos);
}

TEST(PresetFile, AnEmptyCircuitReadsBackEmpty) {
    // No inputs is a valid file, told from a refused one by `Refusal` alone, as both leave
    // `Inputs` empty.
    const TPresetRead r = ReadPreset(WritePreset({}));
    EXPECT_EQ(r.Refusal, TPresetRefusal::None);
    EXPECT_TRUE(r.Inputs.empty());
}

TEST(PresetFile, ACommaLocaleWritesAndReadsTheSame) {
    const std::vector<TPresetInput> inputs = EveryKindAndOddNames();
    const std::string before = WritePreset(inputs);
    const char* set = nullptr;
    // Locale names differ between systems, and setlocale returns null for one it does not know, so
    // the first name that works is kept.
    for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "German_Germany.1252", "French"})
        if (set == nullptr) set = std::setlocale(LC_ALL, name);
    // The separator is checked as well as the name, since without a comma the comparison would
    // prove nothing.
    if (set == nullptr || std::localeconv()->decimal_point[0] != ',') GTEST_SKIP() << "no comma locale on this machine";
    const std::string during = WritePreset(inputs);
    const TPresetRead r = ReadPreset(during);
    // Put back before any check: the locale belongs to the whole process, and a failing ASSERT
    // would leave the test with it still set.
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(before, during);
    ASSERT_EQ(r.Refusal, TPresetRefusal::None);
    ExpectSame(inputs, r.Inputs);
}

TEST(PresetFile, ABadFileIsRefusedWhole) {
    const std::string good = WritePreset({{"R1", 0, TInputKind::Dial, 1.5}, {"SW1", 1, TInputKind::Switch, 1}});
    const std::string bom = "\xEF\xBB\xBF";
    // Wraps entries in a valid header, so that whatever is refused lies in the entries or in the
    // size, not in the format or version.
    auto entries = [](const std::string& inputs) {
        return "{\"format\":\"varnodelt-settings\",\"version\":1,\"inputs\":[" + inputs + "]}";
    };
    const struct {
        const char* what;
        std::string bytes;
        TPresetRefusal refusal;
        // The position of the bad entry, counted from 0. The unknown kind is in the second entry,
        // so 1 is expected there; refusals of the file as a whole expect 0.
        size_t entry;
    } cases[] = {
        {"without a byte-order mark", good, TPresetRefusal::None, 0},
        {"with a byte-order mark", bom + good, TPresetRefusal::None, 0},
        {"truncated", good.substr(0, good.size() / 2), TPresetRefusal::NotJson, 0},
        {"empty", "", TPresetRefusal::NotJson, 0},
        {"a mark alone", bom, TPresetRefusal::NotJson, 0},
        {"not JSON", "R1=4.7k\nSW1=on\n", TPresetRefusal::NotJson, 0},
        {"not UTF-8", entries("{\"name\":\"R\xFF\",\"index\":0,\"kind\":\"dial\",\"value\":1}"), TPresetRefusal::NotJson, 0},
        {"NaN as JSON does not have it", entries("{\"name\":\"R1\",\"index\":0,\"kind\":\"dial\",\"value\":NaN}"),
         TPresetRefusal::NotJson, 0},
        {"an array", "[1,2,3]", TPresetRefusal::OtherFormat, 0},
        {"another format", "{\"format\":\"other\",\"version\":1,\"inputs\":[]}", TPresetRefusal::OtherFormat, 0},
        {"no version", "{\"format\":\"varnodelt-settings\",\"inputs\":[]}", TPresetRefusal::OtherFormat, 0},
        {"version 0", "{\"format\":\"varnodelt-settings\",\"version\":0,\"inputs\":[]}", TPresetRefusal::OtherFormat, 0},
        {"a later version", "{\"format\":\"varnodelt-settings\",\"version\":2,\"inputs\":[]}", TPresetRefusal::LaterVersion, 0},
        {"no inputs", "{\"format\":\"varnodelt-settings\",\"version\":1}", TPresetRefusal::OtherFormat, 0},
        {"an unknown kind",
         entries("{\"name\":\"R1\",\"index\":0,\"kind\":\"dial\",\"value\":1},"
                 "{\"name\":\"L1\",\"index\":1,\"kind\":\"led\",\"value\":1}"),
         TPresetRefusal::BadEntry, 1},
        {"a negative index", entries("{\"name\":\"R1\",\"index\":-1,\"kind\":\"dial\",\"value\":1}"), TPresetRefusal::BadEntry, 0},
        {"an index beyond 32 bits", entries("{\"name\":\"R1\",\"index\":4294967296,\"kind\":\"dial\",\"value\":1}"),
         TPresetRefusal::BadEntry, 0},
        {"no name", entries("{\"index\":0,\"kind\":\"dial\",\"value\":1}"), TPresetRefusal::BadEntry, 0},
        {"a text value", entries("{\"name\":\"R1\",\"index\":0,\"kind\":\"dial\",\"value\":\"4.7k\"}"),
         TPresetRefusal::BadValue, 0},
        {"no value", entries("{\"name\":\"R1\",\"index\":0,\"kind\":\"dial\"}"), TPresetRefusal::BadValue, 0},
        // The JSON reader itself refuses a number beyond the double's range.
        {"a value beyond the double's range", entries("{\"name\":\"R1\",\"index\":0,\"kind\":\"dial\",\"value\":1e999}"),
         TPresetRefusal::NotJson, 0},
        {"a switch neither on nor off", entries("{\"name\":\"SW1\",\"index\":0,\"kind\":\"switch\",\"value\":0.5}"),
         TPresetRefusal::BadValue, 0},
        {"12 MB", entries(std::string(12u << 20, ' ')), TPresetRefusal::TooLarge, 0},
    };
    for (const auto& c : cases) {
        const TPresetRead r = ReadPreset(c.bytes);
        EXPECT_EQ(r.Refusal, c.refusal) << c.what;
        if (c.refusal == TPresetRefusal::None) {
            EXPECT_EQ(r.Inputs.size(), 2u) << c.what;
        } else {
            // Holds even where a good entry comes before the bad one, as with the unknown kind: a
            // caller never gets half a file.
            EXPECT_TRUE(r.Inputs.empty()) << c.what;
            EXPECT_EQ(r.Entry, c.entry) << c.what;
        }
    }
}

TEST(PresetFile, EntriesFindTheirInputsByNameKindThenIndex) {
    // The numbers are component indexes, neither consecutive nor in order, so a position in this
    // list cannot stand in for one.
    const std::vector<TCircuitInput> circuit = {
        {"R1", 3, TInputKind::Dial}, {"R1", 9, TInputKind::Dial}, {"SW1", 4, TInputKind::Switch},
        {"R2", 5, TInputKind::Dial}, {"R7x", 6, TInputKind::Dial},
    };
    const std::vector<TPresetInput> entries = {
        {"R1", 20, TInputKind::Dial, 1},   // no input at its index: the first R1 left
        {"R1", 3, TInputKind::Dial, 2},    // its own index, though an earlier entry could take it
        {"SW1", 0, TInputKind::Switch, 1},  // moved in the table: found by name
        {"R2", 5, TInputKind::Switch, 1},  // another kind now
        {"R7", 6, TInputKind::Dial, 3},    // not in this circuit
        {"R1", 30, TInputKind::Dial, 4},   // a third R1 finds none left
    };
    // Entries whose name, kind and index all fit claim their inputs first: the second entry takes
    // component 3. Only then does the first entry, whose index 20 fits nothing, take the R1 that
    // is left, component 9. Matching in a single pass would give it 3 and push the second entry
    // off its own input.
    const TPresetMatch m = MatchPreset(entries, circuit);
    ASSERT_EQ(m.Apply.size(), 3u);
    // Results keep the order of the entries, not of the circuit, so component 9 comes before 3.
    EXPECT_EQ(m.Apply[0].Component, 9u);
    EXPECT_EQ(m.Apply[0].Value, 1);
    EXPECT_EQ(m.Apply[1].Component, 3u);
    EXPECT_EQ(m.Apply[1].Value, 2);
    EXPECT_EQ(m.Apply[2].Component, 4u);
    EXPECT_EQ(m.Apply[2].Kind, TInputKind::Switch);
    // Missed names are in entry order too. R2 fails on its kind although name and index fit, R7
    // does not match the longer R7x, and R1 is listed because both inputs of that name are taken.
    EXPECT_EQ(m.Missed, (std::vector<std::string>{"R2", "R7", "R1"}));
}

TEST(PresetFile, ManyInputsOfOneNameMatchInOrder) {
    // 65,535 inputs all named alike, the file's indexes all shifted: each entry takes the next.
    std::vector<TCircuitInput> circuit;
    std::vector<TPresetInput> entries;
    for (uint32_t k = 0; k < 65535; ++k) {
        circuit.push_back({"R", k, TInputKind::Dial});
        // The shifted indexes start at 100000, above the highest component, 65534, so no entry can
        // match by index. Searching the list from its start for each entry would take about two
        // billion steps.
        entries.push_back({"R", k + 100000, TInputKind::Dial, static_cast<double>(k)});
    }
    const TPresetMatch m = MatchPreset(entries, circuit);
    ASSERT_EQ(m.Apply.size(), 65535u);
    EXPECT_TRUE(m.Missed.empty());
    // Looks at 16 entries spread from 0 to 61455. The two checks above already cover how many were
    // matched.
    for (uint32_t k = 0; k < 65535; k += 4097) EXPECT_EQ(m.Apply[k].Component, k);
}

}  // namespace

// Settings files of shapes this library never writes, as a person or another tool may make them:
// each is read as the whole file says, or refused for the same reason a file read whole gives.
#include "run/presets/preset_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace varnodelt;

namespace {

// Feeds ReadPreset hand-built JSON texts and checks the refusal, the entry blamed and the names
// read. The first test walks a table of shapes, and the second looks closely at one entry with
// extreme values. Together they pin that key order does not matter, that unknown keys are skipped
// with all they hold, and that the last of a repeated key counts. A verdict on an entry must
// therefore wait until the whole text has been read.
TEST(PresetReading, EveryShapeOfAFileReadsAsItsWholeSays) {
    // Bare members without braces or a trailing comma, so a case can put them before or after the
    // inputs, or follow them with a second format or version that overrides the first.
    const std::string head = "\"format\":\"varnodelt-settings\",\"version\":1";
    // A good entry. Placed ahead of a bad one, it moves the bad one to position 1, which shows
    // that Entry is really counted.
    const std::string r1 = "{\"name\":\"R1\",\"index\":0,\"kind\":\"dial\",\"value\":1.5}";
    const std::string sw = "{\"name\":\"SW1\",\"index\":1,\"kind\":\"switch\",\"value\":1}";
    const struct {
        const char* what;
        std::string bytes;
        // A fault of the whole file outranks a bad entry: inputs of [7] with the format "other"
        // give OtherFormat, and the same 7 in a text cut short gives NotJson.
        TPresetRefusal refusal;
        // Zero-based position in the inputs array, not the entry's own "index" value. It is also 0
        // when no entry is to blame, so 0 alone does not mean the first entry is bad.
        size_t entry;
        // Empty for every refusal: good entries read before the bad one must not be handed out.
        std::vector<std::string> names;  // read, in order
    } cases[] = {
        {"the inputs before the format and version", "{\"inputs\":[" + r1 + "," + sw + "]," + head + "}",
         TPresetRefusal::None, 0, {"R1", "SW1"}},
        {"keys of an entry in any order", "{" + head + ",\"inputs\":[{\"value\":2,\"kind\":\"dial\",\"index\":3,\"name\":\"C2\"}]}",
         TPresetRefusal::None, 0, {"C2"}},
        {"unknown keys holding objects and arrays",
         "{\"note\":{\"inputs\":[1],\"format\":\"x\"}," + head +
             ",\"inputs\":[{\"name\":\"R1\",\"extra\":[{\"value\":\"x\"}],\"index\":0,\"kind\":\"dial\",\"value\":1}],\"more\":[[]]}",
         TPresetRefusal::None, 0, {"R1"}},
        {"a later inputs replacing a bad one", "{" + head + ",\"inputs\":[1,2],\"inputs\":[" + sw + "]}", TPresetRefusal::None,
         0, {"SW1"}},
        {"a later inputs that is no array", "{" + head + ",\"inputs\":[" + r1 + "],\"inputs\":{}}", TPresetRefusal::OtherFormat,
         0, {}},
        {"a format given twice, the last another's", "{" + head + ",\"format\":\"other\",\"inputs\":[]}",
         TPresetRefusal::OtherFormat, 0, {}},
        {"a version given twice, the last later", "{" + head + ",\"version\":2,\"inputs\":[]}", TPresetRefusal::LaterVersion, 0,
         {}},
        {"a version of the wrong type", "{\"format\":\"varnodelt-settings\",\"version\":1.0,\"inputs\":[]}",
         TPresetRefusal::OtherFormat, 0, {}},
        {"a format that is an object", "{\"format\":{\"format\":\"varnodelt-settings\"},\"version\":1,\"inputs\":[]}",
         TPresetRefusal::OtherFormat, 0, {}},
        {"a name given twice, the last a number",
         "{" + head + ",\"inputs\":[" + r1 + ",{\"name\":\"R2\",\"index\":1,\"kind\":\"dial\",\"value\":1,\"name\":2}]}",
         TPresetRefusal::BadEntry, 1, {}},
        {"a value given twice, the last good",
         "{" + head + ",\"inputs\":[{\"name\":\"R2\",\"index\":1,\"kind\":\"dial\",\"value\":\"x\",\"value\":3}]}",
         TPresetRefusal::None, 0, {"R2"}},
        {"an entry that is an array", "{" + head + ",\"inputs\":[" + r1 + ",[\"R2\",1]]}", TPresetRefusal::BadEntry, 1, {}},
        {"a name that is an array", "{" + head + ",\"inputs\":[{\"name\":[\"R1\"],\"index\":0,\"kind\":\"dial\",\"value\":1}]}",
         TPresetRefusal::BadEntry, 0, {}},
        {"the first bad entry told, a later one of another reason",
         "{" + head + ",\"inputs\":[" + r1 + ",{\"name\":\"R2\",\"index\":1,\"kind\":\"dial\"},{\"name\":\"L1\"}]}",
         TPresetRefusal::BadValue, 1, {}},
        {"a bad entry in a file that ends as no JSON", "{" + head + ",\"inputs\":[7," + r1, TPresetRefusal::NotJson, 0, {}},
        {"a bad entry, then the format wrong", "{\"inputs\":[7],\"format\":\"other\",\"version\":1}",
         TPresetRefusal::OtherFormat, 0, {}},
        {"text after the object", "{" + head + ",\"inputs\":[]} {}", TPresetRefusal::NotJson, 0, {}},
        {"a root that is a string", "\"varnodelt-settings\"", TPresetRefusal::OtherFormat, 0, {}},
        {"an index of minus zero", "{" + head + ",\"inputs\":[{\"name\":\"R1\",\"index\":-0,\"kind\":\"dial\",\"value\":1}]}",
         TPresetRefusal::BadEntry, 0, {}},
    };
    for (const auto& c : cases) {
        const TPresetRead r = ReadPreset(c.bytes);
        EXPECT_EQ(r.Refusal, c.refusal) << c.what;
        // Compared on success too, so a bad entry in an inputs array that a later one replaced
        // must leave no trace here.
        EXPECT_EQ(r.Entry, c.entry) << c.what;
        std::vector<std::string> names;
        for (const TPresetInput& in : r.Inputs) names.push_back(in.Name);
        EXPECT_EQ(names, c.names) << c.what;
    }
}

TEST(PresetReading, AnEntryReadsWhateverItsKeysOrder) {
    const TPresetRead r = ReadPreset(
        "{\"inputs\":[{\"value\":-0,\"kind\":\"switch\",\"index\":4294967295,\"name\":\"\\u00e9\\ud83d\\udd0c\"}],"
        "\"version\":1,\"format\":\"varnodelt-settings\"}");
    ASSERT_EQ(r.Refusal, TPresetRefusal::None);
    // Stops the test here, as the lines below index the first input.
    ASSERT_EQ(r.Inputs.size(), 1u);
    EXPECT_EQ(r.Inputs[0].Name, "\xC3\xA9\xF0\x9F\x94\x8C");
    // The largest value 32 unsigned bits hold, which must not wrap or be refused.
    EXPECT_EQ(r.Inputs[0].Index, 4294967295u);
    EXPECT_EQ(r.Inputs[0].Kind, TInputKind::Switch);
    // Minus zero is accepted as a value, though refused as an index. The comparison holds for
    // either sign of zero, so the sign is not pinned.
    EXPECT_EQ(r.Inputs[0].Value, 0.0);
}

}  // namespace

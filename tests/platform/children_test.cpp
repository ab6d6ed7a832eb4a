/*
 * Tests TChildren, the store of child places, in step with TModel, which is both the store's owner
 * and a plain copy of what it should hold. Groups are reserved through the model, so both sides
 * get the same records. Asking the store for a control by order, point or rows makes it call
 * BuildChildren, and the model hands the new controls back with Adopt. Removing and dropping go
 * through the model as well, since a change made on the store alone would leave the two apart.
 * Mismatch then compares counts, groups, rectangles and child order.
 */
#include "platform/form/children.h"

#include <gtest/gtest.h>

#include "tests/platform/children_model.h"

namespace {

using namespace children_model;

// The store is declared after the model, so it is made with a live owner and destroyed before it.
// The model needs the store's address in turn, which the constructor supplies.
struct Children : ::testing::Test {
    TModel model;
    TChildren children{model};
    Children() { model.children = &children; }
    // A component as the panel lays one: a control and a label beside it, and a trailing
    // windowed control (a check box) for every third one.
    void Component(uint32_t group, int top) {
        model.Reserve(group, {8, top, 59, top + 51}, false, false);
        model.Reserve(group, {60, top + 10, 4156, top + 36}, false, false);
        if (group % 3 == 0) model.Reserve(group, {8, top, 105, top + 17}, true, true);
    }
};

TEST_F(Children, AReservedGroupIsBuiltWholeInItsPlacesWhenOneOfThemIsFirstNeeded) {
    for (uint32_t g = 0; g < 6; ++g) Component(g, 4 + 52 * static_cast<int>(g));
    ASSERT_EQ(model.Mismatch(), "");
    EXPECT_EQ(children.BuiltAt(2), nullptr);
    // Order 12 is the first trailing place: group 0's check box.
    TControl* box = children.At(12);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(model.built, 3) << "group 0 alone, its three places";
    EXPECT_NE(children.BuiltAt(0), nullptr);
    EXPECT_NE(children.BuiltAt(1), nullptr);
    EXPECT_EQ(children.BuiltAt(2), nullptr);
    EXPECT_TRUE(children.Focusable(12));
    EXPECT_FALSE(children.Focusable(0));
    EXPECT_EQ(model.Mismatch(), "");
    EXPECT_EQ(model.leftRecord, 0);
}

TEST_F(Children, PointsAndRowsBuildWhatMeetsThemAndNothingElse) {
    for (uint32_t g = 0; g < 100; ++g) Component(g, 4 + 52 * static_cast<int>(g));
    // The label of group 40 (its record is 4096 wide, the control within it).
    const int top = 4 + 52 * 40;
    // Group 40 has leading orders 80 and 81; 40 % 3 is 1, so it has no check box and building it
    // makes two controls.
    ASSERT_EQ(model.OrderAt(70, top + 12), 81);
    EXPECT_EQ(children.ControlAt(70, top + 12), model.At(81).control);
    EXPECT_NE(model.At(81).control, nullptr);
    EXPECT_EQ(children.ControlAt(7, top + 12), nullptr) << "left of every control";
    EXPECT_EQ(model.built, 2) << "only group 40 met the point";
    std::vector<TControl*> rows;
    // Rows 524 to 627: the upper bound is exclusive and so leaves out group 12, which starts at
    // 628.
    children.ControlsIn(4 + 52 * 10, 4 + 52 * 12, 400, rows);
    EXPECT_EQ(rows.size(), 4u) << "groups 10 and 11, two leading places each";
    EXPECT_EQ(model.Mismatch(), "");
}

TEST_F(Children, AControlLeavingInTheMiddleMovesThePlacesAfterItUp) {
    for (uint32_t g = 0; g < 4; ++g) Component(g, 4 + 52 * static_cast<int>(g));
    // Forget deletes a real control, so every place is built first. Order 3 is group 1's label;
    // once it is gone, the last of the nine places is group 3's check box.
    for (uint32_t o = 0; o < children.Count(); ++o) children.At(o);
    const uint64_t version = children.LayoutVersion();
    model.Forget(3);
    EXPECT_EQ(model.Mismatch(), "");
    EXPECT_GT(children.LayoutVersion(), version);
    model.Forget(children.Count() - 1);
    EXPECT_EQ(model.Mismatch(), "");
}

TEST_F(Children, ADroppedGroupIsARecordAgainAndIsBuiltAgainInTheSamePlaces) {
    for (uint32_t g = 0; g < 4; ++g) Component(g, 4 + 52 * static_cast<int>(g));
    for (uint32_t o = 0; o < children.Count(); ++o) children.At(o);
    model.Append({8, 300, 40, 320}, true);  // a control of no record, in group 3 as the last
    const uint32_t count = children.Count();
    EXPECT_EQ(model.Drop(3), 3u) << "both leading places and the check box, not the one of no record";
    EXPECT_EQ(model.Drop(3), 0u) << "nothing left to drop";
    EXPECT_EQ(children.Count(), count);
    EXPECT_EQ(children.BuiltAt(6), nullptr);
    EXPECT_EQ(model.Mismatch(), "");
    ASSERT_NE(children.At(7), nullptr);
    EXPECT_EQ(children.Count(), count) << "rebuilt in its places, none added";
    EXPECT_EQ(model.Mismatch(), "");
}

TEST_F(Children, TheGroupsBuiltOutsideSomeRowsAreThoseWithNoBuiltControlMeetingThem) {
    model.Append({8, 0, 60, 20}, false);  // of no record: never one to give back
    for (uint32_t g = 1; g <= 6; ++g) Component(g, 52 * static_cast<int>(g));
    for (uint32_t o = 0; o < children.Count(); ++o) children.At(o);
    std::vector<uint32_t> groups;
    // Rows 160..219 meet group 3 (156..207) and group 4 (208..259) alone.
    children.GroupsBuiltOutside(160, 220, groups);
    EXPECT_EQ(groups, (std::vector<uint32_t>{1, 2, 5, 6}));
    model.Drop(5);
    children.GroupsBuiltOutside(160, 220, groups);
    EXPECT_EQ(groups, (std::vector<uint32_t>{1, 2, 6})) << "nothing of 5 is built";
    std::vector<TControl*> built;
    children.BuiltOfGroup(6, built);
    EXPECT_EQ(built.size(), 3u) << "its control, its label, its check box";
}

TEST_F(Children, AControlBuiltOutsideItsRecordIsToldAndChangesTheLayout) {
    // Set before reserving, as Reserve works out the built bounds: rows 4 to 54 of the record
    // become 9 to 59, so row 56 meets the control only outside its record.
    model.moveDown = 5;
    Component(0, 4);
    const uint64_t version = children.LayoutVersion();
    children.At(0);
    EXPECT_EQ(model.leftRecord, 3) << "its control, its label and its check box";
    EXPECT_GT(children.LayoutVersion(), version);
    EXPECT_EQ(children.ControlAt(10, 4 + 52), children.BuiltAt(0)) << "found where it went, below its record";
}

TEST_F(Children, ARecordFarRightOrWiderThanSixteenBitsStillCoversItsControl) {
    // The left edge of 40000 here and the width of 49990 below both exceed 32767, the largest
    // signed 16-bit value.
    model.Reserve(0, {40000, 0, 40010, 10}, false, false);
    model.Reserve(1, {10, 20, 50000, 30}, false, false);
    EXPECT_NE(children.ControlAt(40005, 5), nullptr);
    EXPECT_NE(children.ControlAt(32767, 25), nullptr);
    EXPECT_EQ(model.Mismatch(), "");
}

TEST_F(Children, ABuildAskedForInsideAnotherWaits) {
    Component(0, 4);
    Component(1, 60);
    // Building group 0 now first asks for group 1. Adopt is told the control and its list but no
    // group, so builds must not nest; the request is set aside and a later At builds group 1.
    model.askInside = 1;
    children.At(0);
    EXPECT_NE(children.BuiltAt(0), nullptr);
    EXPECT_EQ(children.BuiltAt(2), nullptr) << "group 1 was left for later";
    EXPECT_EQ(children.Building(), TChildren::kNone);
    model.askInside = TChildren::kNone;
    EXPECT_NE(children.At(2), nullptr);
    EXPECT_EQ(model.Mismatch(), "");
}

}  // namespace

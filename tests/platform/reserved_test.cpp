// Children reserved as records and built when first needed: drawn, hit, tabbed to, read through
// Controls or by accessibility clients; each in the place it was reserved, the rest left unbuilt.
#include "tests/platform/fixture.h"

#include <vector>

#include "platform/controls/dial.h"
#include "platform/text/errors.h"
#include "platform/controls/label.h"
#include "platform/controls/led.h"
#include "platform/form/accessible_controls.h"

using namespace platform;

namespace {

constexpr int kGroups = 500, kRow = 60;
constexpr int kLeading = 2 * kGroups;  // an LED and a label a group lead, its dial trails

// Group g: an LED at (5, 60g) with a label beside it (leading), a dial below the LED (trailing).
class Reserved : public fixture::FormTest {
protected:
    std::vector<uint32_t> builds;

    void SetUp() override {
        FormTest::SetUp();
        form->OnBuildGroup = [this](uint32_t g) { Build(g); };
        for (uint32_t g = 0; g < kGroups; ++g) {
            const int top = static_cast<int>(g) * kRow;
            form->ReserveControl(g, RECT{5, top, 22, top + 17}, false, true);
            form->ReserveControl(g, RECT{30, top, 30 + 4096, top + 34}, false, false);
            form->ReserveControl(g, RECT{5, top + 5, 56, top + 56}, true, true);
        }
        form->VertScrollBar().SetRange(kGroups * kRow);
    }
    void Build(uint32_t g) {
        builds.push_back(g);
        const int top = static_cast<int>(g) * kRow;
        auto* led = form->InsertControl(std::make_unique<TLed>());
        led->SetBounds(5, top, 17, 17);
        auto* label = form->InsertControl(std::make_unique<TLabel>());
        label->SetLeft(30);
        label->SetTop(top);
        label->SetCaption(L"G" + std::to_wstring(g));
        led->SetAccessNameFrom(label);
        auto* dial = form->InsertControl(std::make_unique<TDial>());
        dial->SetBounds(5, top + 5, 51, 51);
        dial->SetTag(g);
    }
    int Built() const {
        int n = 0;
        for (int p = 0; p < form->ControlCount(); ++p) n += form->BuiltControl(p) != nullptr;
        return n;
    }
};

TEST_F(Reserved, DrawingBuildsWhatMeetsTheClientAreaOnly) {
    ASSERT_EQ(form->ControlCount(), 3 * kGroups);
    InvalidateRect(Hwnd(), nullptr, FALSE);
    UpdateWindow(Hwnd());
    // 506 rows of a 60-row pitch: groups 0..8, each built once.
    EXPECT_EQ(builds, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(Built(), 27);
    form->VertScrollBar().SetPosition(100 * kRow);
    UpdateWindow(Hwnd());
    EXPECT_EQ(builds.size(), 18u);
    EXPECT_EQ(builds[9], 100u);
    const hostkit::TPicture shot = hostkit::CaptureForm(*form);
    EXPECT_GT(fixture::CountColour(shot, 0x000000, RECT{5, 0, 56, 506}), 0);  // the dials' pointers
}

TEST_F(Reserved, ChildrenTakeTheirReservedPlacesInChildOrder) {
    auto* dial = dynamic_cast<TDial*>(form->Controls(kLeading + 250));
    ASSERT_NE(dial, nullptr);
    EXPECT_EQ(dial->Tag(), 250);
    EXPECT_NE(dynamic_cast<TLed*>(form->BuiltControl(500)), nullptr);
    EXPECT_NE(dynamic_cast<TLabel*>(form->BuiltControl(501)), nullptr);
    EXPECT_EQ(form->BuiltControl(499), nullptr);
    EXPECT_EQ(form->BuiltControl(502), nullptr);
    EXPECT_EQ(form->BuiltControl(kLeading + 251), nullptr);
    EXPECT_EQ(builds, std::vector<uint32_t>{250});
    // Building again builds nothing; asking beyond the children is a range error.
    form->BuildReserved(250);
    EXPECT_EQ(builds.size(), 1u);
    EXPECT_THROW(form->BuiltControl(3 * kGroups), ERangeError);
}

// A built child freed among records: the places after it move up one, the built ones keep their
// controls and the records still build into their own places.
TEST_F(Reserved, FreeingABuiltChildAmongRecordsMovesTheLaterPlacesUpOne) {
    auto* dial10 = dynamic_cast<TDial*>(form->Controls(kLeading + 10));
    auto* dial20 = dynamic_cast<TDial*>(form->Controls(kLeading + 20));
    ASSERT_NE(dial10, nullptr);
    ASSERT_NE(dial20, nullptr);
    auto* led20 = form->BuiltControl(40);
    delete form->BuiltControl(20);  // group 10's LED
    ASSERT_EQ(form->ControlCount(), 3 * kGroups - 1);
    EXPECT_NE(dynamic_cast<TLabel*>(form->BuiltControl(20)), nullptr);  // group 10's label moved up
    EXPECT_EQ(form->BuiltControl(39), led20);
    EXPECT_EQ(form->BuiltControl(kLeading - 1 + 10), dial10);
    EXPECT_EQ(form->BuiltControl(kLeading - 1 + 20), dial20);
    EXPECT_EQ(form->BuiltControl(kLeading - 1 + 15), nullptr);
    auto* dial15 = dynamic_cast<TDial*>(form->Controls(kLeading - 1 + 15));
    ASSERT_NE(dial15, nullptr);
    EXPECT_EQ(dial15->Tag(), 15);
    EXPECT_NE(dynamic_cast<TLed*>(form->BuiltControl(29)), nullptr);  // group 15's LED, one up
    EXPECT_EQ(builds, (std::vector<uint32_t>{10, 20, 15}));
}

TEST_F(Reserved, APressOnARecordBuildsItAndReachesTheControl) {
    form->VertScrollBar().SetPosition(300 * kRow);
    builds.clear();
    // Below the LED and right of the dial: inside the label's record, outside its text.
    SendMessageW(Hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(190, 30));
    SendMessageW(Hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(190, 30));
    EXPECT_EQ(builds, std::vector<uint32_t>{300});
    EXPECT_EQ(form->FocusedControl(), nullptr);
    // On the dial: it takes the focus.
    SendMessageW(Hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 40));
    SendMessageW(Hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(30, 40));
    auto* dial = dynamic_cast<TDial*>(form->FocusedControl());
    ASSERT_NE(dial, nullptr);
    EXPECT_EQ(dial->Tag(), 300);
}

TEST_F(Reserved, TabGoesToTheNextFocusableRecordAndBuildsOnlyIt) {
    auto* first = dynamic_cast<TDial*>(form->Controls(kLeading + 400));
    form->SetFocusedControl(first);
    builds.clear();
    // In layout order: the next group's LED, above its dial, then the dial.
    Key(VK_TAB);
    EXPECT_EQ(form->FocusedControl(), form->BuiltControl(2 * 401));
    EXPECT_NE(dynamic_cast<TLed*>(form->FocusedControl()), nullptr);
    EXPECT_EQ(builds, std::vector<uint32_t>{401});
    Key(VK_TAB);
    auto* next = dynamic_cast<TDial*>(form->FocusedControl());
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->Tag(), 401);
    for (int k = 0; k < 4; ++k) Key(VK_TAB);
    EXPECT_EQ(static_cast<TDial*>(form->FocusedControl())->Tag(), 403);
}

TEST_F(Reserved, AccessibleIdsAreThoseOfTheVisualOrderBuiltOrNot) {
    TAccessibleControls& access = form->AccessibleControls();
    // One object per control: the label is read as the LED's name, not as an object of its own.
    ASSERT_EQ(access.ChildCount(), 2 * kGroups);
    EXPECT_EQ(Built(), 0);
    // Top to bottom, then left to right: LED 2g+1, dial 2g+2.
    TControl* led = access.Child(2 * 200 + 1);
    ASSERT_NE(dynamic_cast<TLed*>(led), nullptr);
    EXPECT_EQ(led, form->BuiltControl(2 * 200));
    EXPECT_EQ(access.ChildId(*led), 2 * 200 + 1);
    TControl* label = form->BuiltControl(2 * 200 + 1);
    ASSERT_NE(dynamic_cast<TLabel*>(label), nullptr);
    EXPECT_EQ(access.ChildId(*label), 0) << "no child id of its own";
    EXPECT_EQ(access.ChildId(*form->BuiltControl(kLeading + 200)), 2 * 200 + 2);
    EXPECT_EQ(Built(), 3);
    // Building more changes no id.
    EXPECT_EQ(access.ChildId(*form->Controls(kLeading + 199)), 2 * 199 + 2);
    EXPECT_EQ(access.ChildId(*led), 2 * 200 + 1);
    EXPECT_EQ(access.ChildId(*form->BuiltControl(2 * 199)), 2 * 199 + 1);
    EXPECT_EQ(access.InfoOf(*led).Name, L"G200");
}

}  // namespace

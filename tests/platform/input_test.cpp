// Real mouse and keyboard messages sent to the form reach the right control and fire its event once.
#include <climits>
#include <cstring>

#include "tests/platform/fixture.h"

#include "platform/controls/check_box.h"
#include "platform/controls/dial.h"
#include "platform/controls/label.h"
#include "platform/controls/led.h"
#include "platform/controls/push_button.h"

using namespace platform;

namespace {

// Builds controls on the fixture's form, drives them with clicks, drags, keys, wheel turns and
// scroll messages, then compares their state and the number of events fired with what is expected.
// Handlers are lambdas that count into locals of the test, so a missed event and a doubled one
// both show. Mouse points are mostly given in a control's own coordinates and turned into client
// coordinates by ClientOf. Input that no control takes is expected to scroll the form, which Pos()
// reports. The last test deletes a control in the middle of a press.
class Input : public fixture::FormTest {};

TEST_F(Input, CheckBoxTogglesOncePerClick) {
    auto* box = Add<TCheckBox>(10, 40);
    auto* other = Add<TCheckBox>(10, 60);
    int clicks = 0, otherClicks = 0;
    box->OnClick = [&](TObject* s) {
        EXPECT_EQ(s, box);
        ++clicks;
    };
    other->OnClick = [&](TObject*) { ++otherClicks; };
    ClickCentre(*box);
    EXPECT_TRUE(box->Checked());
    EXPECT_EQ(clicks, 1);
    ClickCentre(*box);
    EXPECT_FALSE(box->Checked());
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(otherClicks, 0);
    EXPECT_EQ(form->FocusedControl(), box) << "a click focuses it";
}

// The press lands in the box and the release 32 pixels lower, outside it. The move between them is
// sent with the button held, as in a real drag.
TEST_F(Input, PressThenReleaseOutsideDoesNotToggle) {
    auto* box = Add<TCheckBox>(10, 40);
    int clicks = 0;
    box->OnClick = [&](TObject*) { ++clicks; };
    Down(ClientOf(*box, 5, 8));
    Move(ClientOf(*box, 5, 40), true);
    Up(ClientOf(*box, 5, 40));
    EXPECT_FALSE(box->Checked());
    EXPECT_EQ(clicks, 0);
}

TEST_F(Input, SpaceTogglesTheFocusedCheckBoxOnce) {
    auto* box = Add<TCheckBox>(10, 40);
    int clicks = 0;
    box->OnClick = [&](TObject*) { ++clicks; };
    Key(VK_SPACE);
    EXPECT_EQ(clicks, 0) << "not focused";
    form->SetFocusedControl(box);
    Key(VK_SPACE);
    EXPECT_TRUE(box->Checked());
    EXPECT_EQ(clicks, 1);
    Key(VK_SPACE, true);  // the key held down: repeats toggle nothing
    EXPECT_EQ(clicks, 1);
    // A fresh press after the repeat toggles again, so ignoring repeats must not leave the key
    // blocked.
    Key(VK_SPACE);
    EXPECT_FALSE(box->Checked());
    EXPECT_EQ(clicks, 2);
}

TEST_F(Input, DisabledControlsAreDeaf) {
    auto* box = Add<TCheckBox>(10, 40);
    auto* button = Add<TPushButton>(10, 80);
    auto* dial = Add<TDial>(10, 120);
    int events = 0;
    // The assignments run from right to left and each handler holds a copy of the same lambda. All
    // of them count into the one `events`, so a single check covers the three controls.
    box->OnClick = button->OnClick = dial->OnChange = [&](TObject*) { ++events; };
    // Group 1 with AllowAllUp would latch on a click. In group 0 the button reads up after a click
    // even when enabled, and the Down() check below would prove nothing.
    button->SetGroupIndex(1);
    button->SetAllowAllUp(true);
    for (TControl* c : std::initializer_list<TControl*>{box, button, dial}) c->SetEnabled(false);
    ClickCentre(*box);
    ClickCentre(*button);
    // On an enabled dial this point gives 83, so a position still at 0 shows that the click was
    // ignored.
    Click(*dial, 50, 25);
    Wheel(ClientOf(*dial, 25, 25), 120);
    form->SetFocusedControl(box);
    Key(VK_SPACE);
    EXPECT_FALSE(box->Checked());
    EXPECT_FALSE(button->Down());
    EXPECT_EQ(dial->Position(), 0);
    EXPECT_EQ(events, 0);
}

// Each row gives the button's state after a first and a second click. Group 0 never stays down,
// whatever allowAllUp says; in another group, allowAllUp decides whether the second click lifts
// the button again.
TEST_F(Input, ButtonLatchesByGroupIndexAndAllowAllUp) {
    const struct {
        int group;
        bool allowAllUp;
        bool afterFirst, afterSecond;
    } cases[] = {
        {0, false, false, false},  // a plain push button
        {0, true, false, false},
        {3, true, true, false},   // latching: each click flips
        {3, false, true, true},   // a click only puts it down
    };
    for (const auto& c : cases) {
        auto* b = Add<TPushButton>(20, 100);
        b->SetGroupIndex(c.group);
        b->SetAllowAllUp(c.allowAllUp);
        int clicks = 0;
        bool downSeenInClick = false;
        b->OnClick = [&](TObject*) {
            ++clicks;
            downSeenInClick = b->Down();
        };
        ClickCentre(*b);
        EXPECT_EQ(b->Down(), c.afterFirst) << "group " << c.group << " allowAllUp " << c.allowAllUp;
        // Checked before the second click, which overwrites downSeenInClick.
        EXPECT_EQ(downSeenInClick, c.afterFirst) << "Down changes before OnClick";
        ClickCentre(*b);
        EXPECT_EQ(b->Down(), c.afterSecond) << "group " << c.group << " allowAllUp " << c.allowAllUp;
        EXPECT_EQ(clicks, 2);
        // The next pass puts its button at the same place, so this one must go first or two would
        // lie under the click. Its handler also refers to locals that end with this pass.
        delete b;
    }
}

TEST_F(Input, ButtonClickReleasesTheOthersOfItsGroup) {
    auto* a = Add<TPushButton>(10, 100);
    auto* b = Add<TPushButton>(100, 100);
    auto* c = Add<TPushButton>(10, 140);
    for (auto* x : {a, b}) x->SetGroupIndex(2);
    c->SetGroupIndex(5);
    c->SetAllowAllUp(true);
    // Put down before the clicks in group 2, so that a release reaching beyond the clicked
    // button's group would be caught.
    ClickCentre(*c);
    ClickCentre(*a);
    EXPECT_TRUE(a->Down());
    ClickCentre(*b);
    EXPECT_TRUE(b->Down());
    EXPECT_FALSE(a->Down());
    EXPECT_TRUE(c->Down()) << "another group";
}

// The dial's centre is (25, 25) and its range runs clockwise through 270 degrees, from lower left
// to lower right. Only the direction from the centre counts, not the distance. Left is 45 degrees
// from the start: 45 / 270 * 100 = 16.7, rounded to 17.
TEST_F(Input, DialFollowsTheMouseAroundItsCentre) {
    auto* dial = Add<TDial>(60, 100);
    std::vector<int> seen;
    dial->OnChange = [&](TObject*) { seen.push_back(dial->Position()); };
    Down(ClientOf(*dial, 25, 2));  // straight up: the middle
    EXPECT_EQ(dial->Position(), 50);
    const struct {
        int x, y, position;
    } path[] = {
        {50, 25, 83},   // right: 225 of 270 degrees
        {48, 48, 100},  // lower right: Max
        {40, 40, 100},  // same end, no change
        {0, 25, 17},    // left
        {2, 48, 0},     // lower left: Min
        {25, 50, 0},    // straight down, in the gap: one end or the other
    };
    // Starts at one because the press has already moved the dial from 0 to 50.
    size_t expectedEvents = 1;
    int last = 50;
    for (const auto& p : path) {
        Move(ClientOf(*dial, p.x, p.y), true);
        // Straight down is equally far from both ends, so either is accepted. The event count
        // follows the position actually taken, so it holds for both outcomes.
        if (p.x == 25 && p.y == 50) {
            EXPECT_TRUE(dial->Position() == 0 || dial->Position() == 100);
        } else {
            EXPECT_EQ(dial->Position(), p.position) << "at " << p.x << "," << p.y;
        }
        if (dial->Position() != last) ++expectedEvents;
        last = dial->Position();
    }
    Up(ClientOf(*dial, 25, 50));
    EXPECT_EQ(seen.size(), expectedEvents) << "one OnChange per change";
    int after = dial->Position();
    // This point would give 50 if the dial were still following the mouse.
    Move(ClientOf(*dial, 25, 2), false);
    EXPECT_EQ(dial->Position(), after) << "no turning once released";
}

// The span, 4294967295, does not fit in an int, so the position cannot be worked out in 32-bit
// arithmetic. The exact middle is -0.5, for which 0 is expected.
TEST_F(Input, TheMouseTurnsADialOverTheWhole32BitRange) {
    auto* dial = Add<TDial>(60, 100);
    dial->SetMin(INT_MIN);
    dial->SetMax(INT_MAX);
    const struct {
        int x, y, position;
    } path[] = {{48, 48, INT_MAX}, {2, 48, INT_MIN}, {25, 2, 0}};
    for (const auto& p : path) {
        Down(ClientOf(*dial, p.x, p.y));
        Up(ClientOf(*dial, p.x, p.y));
        EXPECT_EQ(dial->Position(), p.position) << "at " << p.x << "," << p.y;
    }
}

TEST_F(Input, WheelTurnsTheDialUnderTheCursorElseScrollsTheForm) {
    auto* dial = Add<TDial>(60, 100);
    dial->SetPosition(50);
    int changes = 0;
    dial->OnChange = [&](TObject*) { ++changes; };
    Wheel(ClientOf(*dial, 25, 25), 120);
    EXPECT_EQ(dial->Position(), 51);
    // Two notches in one message take the dial from 51 to 49 with a single OnChange, so the count
    // goes from 1 to 2.
    Wheel(ClientOf(*dial, 25, 25), -240);
    EXPECT_EQ(dial->Position(), 49);
    EXPECT_EQ(changes, 2);

    // Max is raised first so that INT_MAX lies within the range when the position is set. One more
    // step from there would overflow an int.
    dial->SetMax(INT_MAX);
    dial->SetPosition(INT_MAX);
    Wheel(ClientOf(*dial, 25, 25), 120);
    EXPECT_EQ(dial->Position(), INT_MAX) << "no wrap past the end";
    dial->SetMin(INT_MIN);
    dial->SetPosition(INT_MIN);
    Wheel(ClientOf(*dial, 25, 25), -120);
    EXPECT_EQ(dial->Position(), INT_MIN);
    dial->SetMin(0);
    dial->SetMax(100);
    dial->SetPosition(49);
    changes = 2;

    form->VertScrollBar().SetRange(2000);
    // The point (10, 10) lies outside the dial, whose corner is at (60, 100), so the form gets the
    // wheel.
    Wheel(POINT{10, 10}, -120);
    EXPECT_GT(Pos(), 0) << "wheel down over nothing scrolls down";
    int p = Pos();
    Wheel(POINT{10, 10}, 120);
    EXPECT_LT(Pos(), p);
    EXPECT_EQ(dial->Position(), 49);
}

// Arrows move by 1 and the page keys by a tenth of the range, cut to a whole number but at least
// 1. A range of 0..5 thus steps 2 to 3, -20..20 steps by 4, and the full 32-bit range by
// 4294967295 / 10 = 429496729.
TEST_F(Input, KeysTurnTheFocusedDial) {
    auto* dial = Add<TDial>(60, 100);
    const struct {
        UINT vk;
        int min, max, from, to;
    } cases[] = {
        {VK_UP, 0, 100, 50, 51},    {VK_RIGHT, 0, 100, 50, 51}, {VK_DOWN, 0, 100, 50, 49},
        {VK_LEFT, 0, 100, 50, 49},  {VK_PRIOR, 0, 100, 50, 60}, {VK_NEXT, 0, 100, 50, 40},
        {VK_HOME, 0, 100, 50, 0},   {VK_END, 0, 100, 50, 100},  {VK_PRIOR, 0, 5, 2, 3},
        {VK_NEXT, -20, 20, 0, -4},  {VK_UP, 0, 100, 100, 100},
        // At the ends of the 32-bit range a step stays at the end instead of wrapping.
        {VK_UP, 0, INT_MAX, INT_MAX, INT_MAX},             {VK_PRIOR, 0, INT_MAX, INT_MAX - 5, INT_MAX},
        {VK_DOWN, INT_MIN, 0, INT_MIN, INT_MIN},           {VK_NEXT, INT_MIN, INT_MAX, INT_MIN + 3, INT_MIN},
        {VK_PRIOR, INT_MIN, INT_MAX, 0, 429496729},        {VK_END, INT_MIN, INT_MAX, 0, INT_MAX},
    };
    form->SetFocusedControl(dial);
    for (const auto& c : cases) {
        dial->SetMin(c.min);
        dial->SetMax(c.max);
        dial->SetPosition(c.from);
        int changes = 0;
        // Attached only after the range and position are set, so that changes made by the setup
        // are not counted.
        dial->OnChange = [&](TObject*) { ++changes; };
        Key(c.vk);
        EXPECT_EQ(dial->Position(), c.to) << "key " << c.vk << " from " << c.from;
        EXPECT_EQ(changes, c.from == c.to ? 0 : 1);
        // The handler refers to this pass's `changes`, which is about to end. Left in place, it
        // could be called by the setters of the next pass.
        dial->OnChange = nullptr;
    }
    EXPECT_EQ(Pos(), 0) << "keys used by the dial do not scroll";
}

TEST_F(Input, TabMovesTheFocusInLayoutOrderIndicatorsIncludedLabelsNot) {
    // The form's child order puts the LED and the label first; Tab follows the layout.
    auto* box = Add<TCheckBox>(10, 10);
    auto* dial1 = Add<TDial>(10, 40);
    auto* led = Add<TLed>(10, 100);
    Add<TLabel>(30, 100)->SetCaption(L"Lamp");
    auto* disabled = Add<TCheckBox>(10, 120);
    disabled->SetEnabled(false);
    auto* dial2 = Add<TDial>(10, 900);
    form->VertScrollBar().SetRange(1000);
    // The first Tab starts with nothing focused and lands on the topmost control. The fifth wraps
    // from the last back to the first, passing over the disabled box at 120.
    const TControl* forward[] = {box, dial1, led, dial2, box};
    for (const TControl* want : forward) {
        Key(VK_TAB);
        EXPECT_EQ(form->FocusedControl(), want);
    }
    // Focus is back on the first control, so Shift+Tab has to wrap backwards to the last. Shift is
    // let go before the later keys are sent.
    SetShift(true);
    Key(VK_TAB);
    EXPECT_EQ(form->FocusedControl(), dial2);
    SetShift(false);
    EXPECT_GE(dial2->Top(), Pos()) << "scrolled into view";
    EXPECT_LE(dial2->Top() + dial2->Height(), Pos() + form->ClientHeight());
    Key(VK_UP);
    EXPECT_EQ(dial2->Position(), 1) << "the newly focused dial has the keys";
}

TEST_F(Input, KeysNotUsedByTheFocusedControlScrollTheForm) {
    form->VertScrollBar().SetRange(3000);
    const int maxPos = 3000 - form->ClientHeight();
    auto* box = Add<TCheckBox>(10, 10);
    // Runs once with no focus and once with a check box focused, which must let these keys
    // through. The casts give both list elements the same type.
    for (TControl* focus : {static_cast<TControl*>(nullptr), static_cast<TControl*>(box)}) {
        form->SetFocusedControl(focus);
        form->VertScrollBar().SetPosition(0);
        Key(VK_DOWN);
        int line = Pos();
        EXPECT_GT(line, 0);
        Key(VK_UP);
        EXPECT_EQ(Pos(), 0);
        Key(VK_NEXT);
        EXPECT_EQ(Pos(), form->ClientHeight());
        Key(VK_PRIOR);
        EXPECT_EQ(Pos(), 0);
        Key(VK_END);
        EXPECT_EQ(Pos(), maxPos);
        Key(VK_HOME);
        EXPECT_EQ(Pos(), 0);
    }
}

TEST_F(Input, ClicksOnAScrolledFormReachTheControlUnderTheCursor) {
    form->VertScrollBar().SetRange(3000);
    std::vector<TCheckBox*> boxes;
    for (int i = 0; i < 100; ++i) boxes.push_back(Add<TCheckBox>(10, i * 20));
    form->VertScrollBar().SetPosition(1000);
    // The row arithmetic below holds only if the form really scrolled to 1000.
    ASSERT_EQ(Pos(), 1000);
    // Client row 25 is content row 1025: the box at 1020.
    Down(POINT{20, 25});
    Up(POINT{20, 25});
    // Checking all the boxes also catches a click that ignores the scroll: row 25 would then hit
    // box 1, at 20.
    for (int i = 0; i < 100; ++i) EXPECT_EQ(boxes[i]->Checked(), i == 51) << "box " << i;
}

TEST_F(Input, ScrollBarMessagesScrollTheForm) {
    form->VertScrollBar().SetRange(3000);
    SendMessageW(Hwnd(), WM_VSCROLL, SB_PAGEDOWN, 0);
    EXPECT_EQ(Pos(), form->ClientHeight());
    SendMessageW(Hwnd(), WM_VSCROLL, SB_LINEUP, 0);
    EXPECT_LT(Pos(), form->ClientHeight());
    SendMessageW(Hwnd(), WM_VSCROLL, SB_BOTTOM, 0);
    EXPECT_EQ(Pos(), 3000 - form->ClientHeight());
    SCROLLINFO si{};
    // GetScrollInfo needs the structure's size filled in before the call.
    si.cbSize = sizeof si;
    si.fMask = SIF_POS;
    GetScrollInfo(Hwnd(), SB_VERT, &si);
    EXPECT_EQ(si.nPos, Pos()) << "the bar shows the position";
    SendMessageW(Hwnd(), WM_VSCROLL, SB_TOP, 0);
    EXPECT_EQ(Pos(), 0);
}

}  // namespace

// A dial whose memory is poisoned when it is deleted (and kept, so that it stays poisoned): a
// dangling use calls through a broken table of virtual functions and crashes.
struct PoisonedDial : TDial {
    // Runs after the destructors, with n the size of the whole object, so the table pointer is
    // overwritten too. The memory is never handed back, so no later allocation can cover the
    // pattern.
    static void operator delete(void* p, size_t n) { std::memset(p, 0xDD, n); }
};

TEST_F(Input, AControlDeletedWhileItHoldsTheMouseGetsNothingMore) {
    auto* dial = Add<PoisonedDial>(60, 100);
    auto* other = Add<TDial>(60, 200);
    // Both points are worked out while the dial still exists, because ClientOf reads it.
    const POINT top = ClientOf(*dial, 25, 2), right = ClientOf(*dial, 50, 25);
    Down(top);
    delete dial;
    Move(right, true);
    Up(right);
    // Sent after the release as another message that could still reach for the control that held
    // the mouse.
    SendMessageW(Hwnd(), WM_CANCELMODE, 0, 0);
    // The form's input goes on with the controls that remain.
    Down(ClientOf(*other, 50, 25));
    // Right of centre is 225 of 270 degrees, so 83 shows that a new press reaches the other dial
    // and is not held up by the deleted one.
    EXPECT_EQ(other->Position(), 83);
    Up(ClientOf(*other, 50, 25));
}

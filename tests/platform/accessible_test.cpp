// A form's controls as an accessibility client in another thread reads and works them: visual
// order, what each kind says, default actions, values, events, places, and a form that is gone.
#include <oleacc.h>

#include "platform/controls/check_box.h"
#include "platform/controls/dial.h"
#include "platform/controls/label.h"
#include "platform/controls/led.h"
#include "platform/controls/progress_bar.h"
#include "platform/controls/push_button.h"
#include "platform/controls/seven_segment.h"
#include "platform/text/sysutils.h"
#include "tests/platform/fixture.h"
#include "tests/support/acc_client.h"
#include "tests/support/host.h"

using namespace platform;
using testhost::AccClient;
using testhost::AccEvent;
using testhost::AccNode;
using testhost::ReadChildren;

namespace {

// Wraps a child id in the VT_I4 variant that IAccessible takes. Ids count from 1 in visual order,
// and CHILDID_SELF (0) means the form itself. An integer variant owns nothing, so no caller has to
// clear it.
VARIANT Child(long id) {
    VARIANT v;
    v.vt = VT_I4;
    v.lVal = id;
    return v;
}

// Both helpers hand a lambda to the client and use what it captured by reference as soon as Run
// returns, so they rely on Run having finished the lambda by then.
class Accessible : public fixture::FormTest {
protected:
    std::vector<AccNode> Read(AccClient& client) {
        std::vector<AccNode> nodes;
        EXPECT_TRUE(client.Run([&](IAccessible& a) { nodes = ReadChildren(a); }));
        return nodes;
    }
    // Two outcomes are kept apart: Run's bool says whether the call was made at all and is checked
    // here, while the HRESULT of the call goes back to the test, which may expect a failure.
    // Starting from E_UNEXPECTED keeps a call that never ran from passing for S_OK.
    HRESULT Call(AccClient& client, const std::function<HRESULT(IAccessible&)>& f) {
        HRESULT hr = E_UNEXPECTED;
        EXPECT_TRUE(client.Run([&](IAccessible& a) { hr = f(a); }));
        return hr;
    }
};

// Controls are sorted by top, then by left: the LED and the button share row 20 and the LED is
// further left, so the ids run LED 1, button 2, dial 3, check box 4, digit 5, bar 6.
TEST_F(Accessible, ChildrenComeInVisualOrderAndEachKindSaysWhatItShows) {
    // Made out of visual order: the form's own order puts windowless children first.
    auto* box = Add<TCheckBox>(5, 120);
    box->SetCaption(L"Switch");
    box->SetChecked(true);
    auto* dial = Add<TDial>(5, 60);
    dial->SetPosition(40);
    auto* dialName = Add<TLabel>(57, 70);
    dialName->SetCaption(L"Knob");
    auto* dialValue = Add<TLabel>(57, 85);
    dialValue->SetCaption(L"4 V");
    // From here the dial speaks through its two labels: it is expected to read "Knob" and "4 V",
    // not its position 40, and neither label counts as a child.
    dial->SetAccessNameFrom(dialName);
    dial->SetAccessValueFrom(dialValue);
    auto* led = Add<TLed>(5, 20);
    led->SetStatus(true);
    led->SetAccessName(L"Lamp");
    auto* digit = Add<TSegmentDisplay>(5, 140);
    digit->Digits().Add();
    digit->SetText(L"7");
    digit->SetAccessName(L"Digit");
    auto* bar = Add<TBarGraph>(5, 180);
    bar->SetPosition(42);
    // The error state has to show twice: as STATE_SYSTEM_ALERT_HIGH in the table below and as the
    // description "error" checked after the loop.
    bar->SetState(pbsError);
    bar->SetAccessName(L"Level");
    auto* button = Add<TPushButton>(100, 20);
    button->SetCaption(L"Off");
    button->SetGroupIndex(1);
    button->SetAllowAllUp(true);
    button->SetDown(true);
    // Down and disabled together: the button must read as pressed and unavailable and lose
    // FOCUSABLE, yet it still names "Press" as its default action.
    button->SetEnabled(false);
    form->SetFocusedControl(box);

    AccClient client(Hwnd());
    ASSERT_TRUE(client.Connected());
    const std::vector<AccNode> nodes = Read(client);

    struct Expected {
        long role;
        const wchar_t* name;
        const wchar_t* value;
        // All bits of stateOn must be set and none of stateOff may be; a bit in neither mask is
        // not checked, so a row lists only the states that matter to it.
        long stateOn, stateOff;
        const wchar_t* action;
    };
    // One object per control: the dial's labels are its name and value, no objects of their own;
    // the indicators take the focus, so that the keyboard reaches them.
    const Expected expected[] = {
        {ROLE_SYSTEM_INDICATOR, L"Lamp", L"lit", STATE_SYSTEM_READONLY | STATE_SYSTEM_FOCUSABLE, 0, L""},
        {ROLE_SYSTEM_PUSHBUTTON, L"Off", L"", STATE_SYSTEM_PRESSED | STATE_SYSTEM_UNAVAILABLE, STATE_SYSTEM_FOCUSABLE,
         L"Press"},
        {ROLE_SYSTEM_SLIDER, L"Knob", L"4 V", STATE_SYSTEM_FOCUSABLE, STATE_SYSTEM_FOCUSED, L""},
        {ROLE_SYSTEM_CHECKBUTTON, L"Switch", L"", STATE_SYSTEM_CHECKED | STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_FOCUSED,
         STATE_SYSTEM_UNAVAILABLE, L"Uncheck"},
        {ROLE_SYSTEM_STATICTEXT, L"Digit", L"7", STATE_SYSTEM_READONLY | STATE_SYSTEM_FOCUSABLE, 0, L""},
        {ROLE_SYSTEM_PROGRESSBAR, L"Level", L"42", STATE_SYSTEM_ALERT_HIGH | STATE_SYSTEM_READONLY | STATE_SYSTEM_FOCUSABLE,
         0, L""},
    };
    // Must stop the test on a mismatch, since the loop and the look at nodes[5] index both lists
    // by the same positions.
    ASSERT_EQ(nodes.size(), std::size(expected)) << testhost::Describe(nodes);
    for (size_t k = 0; k < nodes.size(); ++k) {
        SCOPED_TRACE(testing::Message() << "child " << k + 1);
        EXPECT_EQ(nodes[k].Role, expected[k].role);
        EXPECT_EQ(nodes[k].Name, expected[k].name);
        EXPECT_EQ(nodes[k].Value, expected[k].value);
        EXPECT_EQ(nodes[k].State & expected[k].stateOn, expected[k].stateOn);
        EXPECT_EQ(nodes[k].State & expected[k].stateOff, 0);
        EXPECT_EQ(nodes[k].DefaultAction, expected[k].action);
    }
    EXPECT_EQ(nodes[5].Description, L"error");
    long focus = 0;
    EXPECT_EQ(Call(client, [&](IAccessible& a) {
                  VARIANT v;
                  HRESULT hr = a.get_accFocus(&v);
                  // Anything but a VT_I4 answer, such as an empty variant when nothing has the
                  // focus, becomes -1 and cannot be mistaken for a child id.
                  focus = v.vt == VT_I4 ? v.lVal : -1;
                  return hr;
              }),
              S_OK);
    // The check box was made first but stands fourth by its top of 120, so the focus is reported
    // by visual order and not by order of creation.
    EXPECT_EQ(focus, 4);
}

TEST_F(Accessible, TheCheckBoxDefaultActionIsAClickAndADisabledOneIgnoresIt) {
    struct Case {
        bool enabled;
        HRESULT result;
        bool checkedAfter;
        int clicks;
    };
    for (const Case& c : {Case{true, S_OK, true, 1}, Case{false, DISP_E_MEMBERNOTFOUND, false, 0}}) {
        SCOPED_TRACE(c.enabled ? "enabled" : "disabled");
        // A new form for each case leaves the check box as its only control, and so as child 1.
        // The client is made after it, because it connects to the window of the form that exists
        // then.
        form = std::make_unique<TForm>(fixture::PanelDesign());
        auto* box = Add<TCheckBox>(5, 55);
        box->SetEnabled(c.enabled);
        int clicks = 0;
        box->OnClick = [&](TObject*) { ++clicks; };
        AccClient client(Hwnd());
        EXPECT_EQ(Call(client, [](IAccessible& a) { return a.accDoDefaultAction(Child(1)); }), c.result);
        EXPECT_EQ(box->Checked(), c.checkedAfter);
        EXPECT_EQ(clicks, c.clicks);
    }
}

TEST_F(Accessible, ADialTakesATextThroughItsHookOrANumberAsAPosition) {
    auto* hooked = Add<TDial>(5, 55);
    auto* plain = Add<TDial>(5, 110);
    std::wstring given;
    TDial* turned = nullptr;
    form->OnDialValue = [&](TDial& d, const std::wstring& text) {
        turned = &d;
        given = text;
        // Sets 7 whatever the text says, so that a position of 7 proves the hook did the work:
        // "40" put to the second dial below must give 7, not 40.
        d.SetPosition(7);
        return true;
    };
    AccClient client(Hwnd());
    auto put = [&](long id, const wchar_t* text) {
        return Call(client, [&](IAccessible& a) {
            // The caller keeps ownership of a BSTR passed in, so it is freed here once
            // put_accValue has returned.
            BSTR b = SysAllocString(text);
            HRESULT hr = a.put_accValue(Child(id), b);
            SysFreeString(b);
            return hr;
        });
    };
    // The hook reads the text itself, unit and all.
    EXPECT_EQ(put(1, L"2.5 kV"), S_OK);
    EXPECT_EQ(given, L"2.5 kV");
    EXPECT_EQ(hooked->Position(), 7);
    EXPECT_EQ(turned, hooked);
    // The form's hook answers for every dial; without it a number is a position.
    EXPECT_EQ(put(2, L"40"), S_OK);
    EXPECT_EQ(turned, plain);
    EXPECT_EQ(plain->Position(), 7);
    form->OnDialValue = nullptr;
    plain->SetPosition(0);

    struct Case {
        const wchar_t* text;
        HRESULT result;
        int position;
    };
    // The order of the cases matters, as the dial is not reset between them. Blanks around a
    // number are ignored, 250 is clamped to 100 and -3 to 0; the refused texts after that expect 0
    // because they must leave the position where -3 put it.
    for (const Case& c : {Case{L" 30 ", S_OK, 30}, Case{L"250", S_OK, 100}, Case{L"-3", S_OK, 0},
                          Case{L"4 V", E_INVALIDARG, 0}, Case{L"", E_INVALIDARG, 0}, Case{L"0x10", E_INVALIDARG, 0},
                          Case{L"inf", E_INVALIDARG, 0}, Case{L"nan", E_INVALIDARG, 0}}) {
        SCOPED_TRACE(testing::Message() << "'" << std::string(c.text, c.text + wcslen(c.text)) << "'");
        EXPECT_EQ(put(2, c.text), c.result);
        EXPECT_EQ(plain->Position(), c.position);
    }
    // A label is no object: beside the first dial it leaves the second one child 2, and adds none.
    Add<TLabel>(60, 55)->SetCaption(L"x");
    EXPECT_EQ(put(2, L"1"), S_OK);
    EXPECT_EQ(plain->Position(), 1);
    EXPECT_EQ(put(3, L"1"), E_INVALIDARG);
}

TEST_F(Accessible, ChangesRaiseOneEventPerKindPerControlUntilTheyAreTold) {
    auto* led = Add<TLed>(5, 55);
    auto* box = Add<TCheckBox>(5, 80);
    AccClient client(Hwnd());
    // Drops whatever the setup raised, so that the counts below cover only the changes made from
    // here on.
    client.ClearEvents();
    // Within one message: many changes of the LED, one of the check box.
    for (int k = 0; k < 5; ++k) led->SetStatus(k % 2 == 0);
    box->SetChecked(true);
    const AccEvent ledValue{EVENT_OBJECT_VALUECHANGE, OBJID_CLIENT, 1};
    const AccEvent boxState{EVENT_OBJECT_STATECHANGE, OBJID_CLIENT, 2};
    ASSERT_TRUE(client.WaitForEvent(boxState));
    // Allows time for a surplus event to arrive; counting as soon as the first one is seen could
    // miss a duplicate.
    testhost::PumpFor(200);
    auto events = client.Events();
    EXPECT_EQ(std::count(events.begin(), events.end(), ledValue), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), boxState), 1);

    // A value set back to what it was is no change.
    client.ClearEvents();
    led->SetStatus(led->Status());
    // The focus change serves as a marker: no event is expected from the LED, so the test waits
    // for this later one and then looks for an LED event before it.
    form->SetFocusedControl(box);
    ASSERT_TRUE(client.WaitForEvent({EVENT_OBJECT_FOCUS, OBJID_CLIENT, 2}));
    events = client.Events();
    EXPECT_EQ(std::count(events.begin(), events.end(), ledValue), 0);
}

TEST_F(Accessible, PlacesHitsAndNeighboursFollowTheScrolledLayout) {
    auto* top = Add<TCheckBox>(5, 10);
    auto* low = Add<TDial>(20, 600);
    auto* beside = Add<TLabel>(80, 610);
    beside->SetCaption(L"beside");
    low->SetAccessNameFrom(beside);
    form->VertScrollBar().SetRange(900);
    // Scrolled by 300, the dial at 600 shows at client row 300, while the check box at 10 lies
    // above the visible part.
    form->VertScrollBar().SetPosition(300);
    AccClient client(Hwnd());
    const std::vector<AccNode> nodes = Read(client);
    ASSERT_EQ(nodes.size(), 2u);

    POINT origin{0, 0};
    ClientToScreen(Hwnd(), &origin);
    EXPECT_EQ(nodes[1].Location.left, origin.x + 20);
    EXPECT_EQ(nodes[1].Location.top, origin.y + 600 - 300);
    EXPECT_EQ(nodes[1].Location.right - nodes[1].Location.left, low->Width());
    EXPECT_NE(nodes[0].State & STATE_SYSTEM_OFFSCREEN, 0) << "scrolled out above";
    EXPECT_EQ(nodes[1].State & STATE_SYSTEM_OFFSCREEN, 0);

    auto hit = [&](POINT screen) {
        VARIANT v;
        VariantInit(&v);
        Call(client, [&](IAccessible& a) { return a.accHitTest(screen.x, screen.y, &v); });
        // -1 stands for a hit test that gave no child id; it differs from CHILDID_SELF (0), which
        // is a hit on the form's own surface.
        return v.vt == VT_I4 ? v.lVal : -1;
    };
    // Client point (45, 325) is row 625 of the scrolled layout, 25 pixels into the dial from its
    // left and its top. Likewise (85, 315) is row 615, inside the label at (80, 610).
    EXPECT_EQ(hit({origin.x + 45, origin.y + 325}), 2);
    EXPECT_EQ(hit({origin.x + 85, origin.y + 315}), 2) << "the label is read as the dial it names";
    EXPECT_EQ(hit({origin.x + 150, origin.y + 450}), CHILDID_SELF);
    EXPECT_EQ(hit({origin.x - 5, origin.y + 10}), -1) << "outside the client area";
    (void)top;

    struct Nav {
        long direction, from, to;
        HRESULT result;
    };
    for (const Nav& n : {Nav{NAVDIR_FIRSTCHILD, CHILDID_SELF, 1, S_OK}, Nav{NAVDIR_LASTCHILD, CHILDID_SELF, 2, S_OK},
                         Nav{NAVDIR_NEXT, 1, 2, S_OK}, Nav{NAVDIR_PREVIOUS, 2, 1, S_OK}, Nav{NAVDIR_NEXT, 2, 0, S_FALSE},
                         Nav{NAVDIR_PREVIOUS, 1, 0, S_FALSE}}) {
        SCOPED_TRACE(testing::Message() << "direction " << n.direction << " from " << n.from);
        VARIANT v;
        VariantInit(&v);
        EXPECT_EQ(Call(client, [&](IAccessible& a) { return a.accNavigate(n.direction, Child(n.from), &v); }), n.result);
        // With S_FALSE there is no neighbour and the variant holds no id, which is read as 0 to
        // match the table.
        EXPECT_EQ(v.vt == VT_I4 ? v.lVal : 0, n.to);
    }
}

TEST_F(Accessible, TakingFocusMovesThePanelsFocusToAControlThatCanHaveIt) {
    auto* led = Add<TLed>(5, 10);
    auto* dial = Add<TDial>(5, 40);
    auto* off = Add<TCheckBox>(5, 100);
    off->SetEnabled(false);
    AccClient client(Hwnd());
    EXPECT_EQ(Call(client, [](IAccessible& a) { return a.accSelect(SELFLAG_TAKEFOCUS, Child(2)); }), S_OK);
    EXPECT_EQ(form->FocusedControl(), dial);
    // A disabled control refuses with S_FALSE, a success code, so the check of FocusedControl
    // after it is what shows that the dial kept the focus.
    EXPECT_EQ(Call(client, [](IAccessible& a) { return a.accSelect(SELFLAG_TAKEFOCUS, Child(3)); }), S_FALSE);
    EXPECT_EQ(form->FocusedControl(), dial);
    // An indicator takes the focus too.
    EXPECT_EQ(Call(client, [](IAccessible& a) { return a.accSelect(SELFLAG_TAKEFOCUS, Child(1)); }), S_OK);
    EXPECT_EQ(form->FocusedControl(), led);
}

TEST_F(Accessible, AStaleControlIsBroughtUpToDateBeforeItIsRead) {
    auto* led = Add<TLed>(5, 10);
    // Only this hook ever lights the LED, so reading "lit" proves that it ran before the value was
    // fetched. The cast holds because the LED is the form's only control.
    form->OnBringUpToDate = [](TControl& c) { static_cast<TLed&>(c).SetStatus(true); };
    led->MarkStale();
    AccClient client(Hwnd());
    const std::vector<AccNode> nodes = Read(client);
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes[0].Value, L"lit");
}

TEST_F(Accessible, AClientHoldingTheObjectOfAFormThatIsGoneIsToldSo) {
    Add<TCheckBox>(5, 10);
    AccClient client(Hwnd());
    ASSERT_EQ(Read(client).size(), 1u);
    // The form goes while the client still holds its object, which the read before has shown to
    // work.
    form.reset();
    long count = -1;
    const HRESULT hr = Call(client, [&](IAccessible& a) { return a.get_accChildCount(&count); });
    // Any failure code will do. Since Call itself starts from a failure code, it is its check on
    // Run that shows the client really made the call.
    EXPECT_TRUE(FAILED(hr)) << std::hex << hr;
}

}  // namespace

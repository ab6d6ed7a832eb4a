// Construction from the host's tables: its outcomes, the two walks of the plug-in table, the
// layout, and range errors met on the way.
#include <cmath>
#include <limits>

#include "tests/panel/panel_fixture.h"

#include "platform/controls/check_box.h"
#include "platform/controls/dial.h"
#include "platform/controls/label.h"
#include "platform/controls/led.h"
#include "platform/controls/progress_bar.h"
#include "platform/controls/seven_segment.h"

using namespace testhost;
using namespace platform;

namespace {

// Builds the panel from host tables set up in memory and checks what construction leaves behind. A
// test collects components with Add, may replace the library rows, then calls Open and reads the
// panel's children, the module's variables (TabVisu, OwnRow, ParamIndex, MathMutex,
// PanelControlCount) and the host's records in comps. The module's variables outlast a panel, so a
// test that opens several in a loop deletes the panel, calls ResetModule and sets the host's
// values again before the next round. Where a range error ends construction, the test expects one
// message box and checks how far the building had got.
class Construction : public PanelTest {};

struct Outcome {
    const char* name;
    const wchar_t* math;   // the maths library the host's row points to
    // Chooses the name in the table's fourth row: this module's own or a foreign one.
    bool ownRow;
    std::wstring caption;
    int controls;          // component controls and labels
    bool enabled;
    // Length of TabVisu: 0 when construction ends before the components are reached, otherwise 2,
    // one description for each of the two added.
    int64_t visu;
    bool mutexSet;
    // An ownRowAfter of -1 means the search for the own row was not reached, 0 here that it ran
    // and found nothing. The last two are filled once the own row is found: 5 children are the two
    // designed ones, the check box, the LED and the LED's label; range 91 is 55 plus 18 for each
    // of the two controls.
    int32_t ownRowAfter, paramIndex, panelControlCount, range;
    std::vector<std::wstring> lines;
};

TEST_F(Construction, EachOutcomeLeavesThePanelAndTheModuleStateAsItSays) {
    const Outcome outcomes[] = {
        // A half-built panel keeps AM disabled: no run can write a slot that is not this library's.
        {"FloatToStrElc absent", L"testmath_nofloat.dll", true, L"Actions Composants", 0, false, 0, false, -1, 0, 0, 0,
         {L"0101;Varnodelt.dll; FloatToStrElc=nil, error = 3"}},
        {"MathLock absent", L"testmath_nolock.dll", true, L"Visuals components", 3, false, 2, false, -1, 0, 0, 0,
         {L"0101;Varnodelt.dll; MathLock=nil, error = 4"}},
        {"no own row", L"testmath.dll", false, L"Visuals components", 3, false, 2, true, 0, 0, 0, 0, {}},
        {"own row found", L"testmath.dll", true, L"Visuals components", 3, true, 2, true, 3, 30, 5, 91, {}},
    };
    for (const auto& o : outcomes) {
        SCOPED_TRACE(o.name);
        TestMath lib(o.math);
        // MathLib must name the same library as row 0, or the outcome would mix two maths
        // libraries.
        MathLib = lib.Module;
        // The own name stands in capitals, so the match must ignore case. The last row has handle
        // 0 and ends the walks; without such a row a search that finds nothing would run off the
        // table.
        rows = {Row(L"trilvane.dll", Handle(lib.Module)), Row(L"testcompo.dll", Handle(compo.Module), kCompoLib),
                Row(L"x.dll", 9), Row(o.ownRow ? L"VARNODELT.DLL" : L"other.dll", Handle(ThisModule()), 0, 8),
                Row(L"", 0)};
        // Add appends, so without this the previous outcome's components would still be in front
        // of these two.
        pending.clear();
        compo.Reset();
        Add(KindCheckBox, Visual(0, 1), L"S");
        Add(KindLed, Visual(0, 0, 0xFF), L"L");
        // Lines sent during an earlier outcome would otherwise be compared with this one's.
        host.Messages.clear();

        TFenVarnodelt* panel = Open();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->Caption(), o.caption);
        EXPECT_EQ(panel->ControlCount(), 2 + o.controls);
        EXPECT_EQ(panel->Controls(0), panel->LedFoncTrl);
        EXPECT_EQ(panel->Controls(1), panel->AM);
        EXPECT_FALSE(panel->AM->Down());
        EXPECT_EQ(panel->AM->Caption(), L"Off");
        EXPECT_EQ(panel->AM->Color(), clBlack);
        EXPECT_EQ(panel->AM->Enabled(), o.enabled);
        EXPECT_FALSE(panel->LedFoncTrl->Status());
        EXPECT_EQ(TabVisu.Length(), o.visu);
        // The mutex is taken after the components are built and before the own row is searched:
        // without MathLock the controls are there but no mutex, without an own row both are.
        EXPECT_EQ(MathMutex != nullptr, o.mutexSet);
        EXPECT_EQ(OwnRow, o.ownRowAfter);
        EXPECT_EQ(ParamIndex, o.paramIndex);
        EXPECT_EQ(PanelControlCount, o.panelControlCount);
        EXPECT_EQ(panel->VertScrollBar().Range(), o.range);
        std::vector<std::wstring> lines = host.Lines();
        EXPECT_EQ(lines, o.lines);
        // OwnRow and TabVisu would keep this outcome's values, while the first outcome types rely
        // on finding -1 and 0 there. HostWnd and NumLg are set again after the reset; MathLib is
        // set at the top of the loop.
        delete panel;
        ResetModule();
        HostWnd = host.Handle();
        NumLg = 9;
    }
}

// A component of kind 0 gets its entry in TabVisu but no control. What remains is the run LED and
// the AM button, hence a count of 2, and a range of 55, the top at which a first control would
// stand.
TEST_F(Construction, WithNoComponentOnlyTheDesignedChildrenAreCounted) {
    // DoClick refuses 0 components, so construction sees them only through a short table.
    Add(0, Visual(0, 0));
    TFenVarnodelt* panel = Open();
    EXPECT_EQ(PanelControlCount, 2);
    EXPECT_EQ(panel->VertScrollBar().Range(), 55);
    EXPECT_EQ(TabVisu.Length(), 1);
}

// ParamIndex is 30 for each row marked with 8, counted up to and including the own row. With marks
// in rows 1 and 3 an own row 3 gives 60, but an own row 2 gives 30. An own row with no mark up to
// it counts as not found.
TEST_F(Construction, FindsTheOwnRowAndItsParameterSlot) {
    const uint64_t self = Handle(ThisModule());
    struct Case {
        const char* name;
        std::vector<TabLibDll> rows;
        // OwnRow 0 is ambiguous: it stands for a match at row 0 and for no match. ParamIndex tells
        // them apart, 30 against 0, and the AM button is enabled in the first case alone.
        int32_t ownRow, paramIndex;
        bool enabled;
    } cases[] = {
        {"capitals", {Row(L"a.dll", 1), Row(L"VarNodelt.DLL", self, 0, 8)}, 1, 30, true},
        // Found at row 0: OwnRow 0 then also keeps DoClick from opening further panels.
        {"row 0", {Row(L"varnodelt.dll", self, 0, 8)}, 0, 30, true},
        {"bits in rows 1 and 3, own row 3",
         {Row(L"a.dll", 1), Row(L"b.dll", 2, 0, 8), Row(L"c.dll", 3), Row(L"varnodelt.dll", self, 0, 8)}, 3, 60, true},
        {"bits in rows 1 and 3, own row 2",
         {Row(L"a.dll", 1), Row(L"b.dll", 2, 0, 8), Row(L"varnodelt.dll", self), Row(L"d.dll", 3, 0, 8)}, 2, 30, true},
        {"no bit up to the own row", {Row(L"a.dll", 1), Row(L"varnodelt.dll", self), Row(L"b.dll", 2, 0, 8)}, 0, 0, false},
        {"trailing blank", {Row(L"a.dll", 1, 0, 8), Row(L"varnodelt.dll ", self, 0, 8), Row(L"z.dll", 0)}, 0, 0, false},
        {"name after a row without handle",
         {Row(L"a.dll", 1, 0, 8), Row(L"b.dll", 0), Row(L"varnodelt.dll", self, 0, 8)}, 0, 0, false},
        {"own name without handle", {Row(L"a.dll", 1, 0, 8), Row(L"varnodelt.dll", 0, 0, 8)}, 0, 0, false},
    };
    Add(KindLed, Visual(0, 0));  // no row of these tables serves it
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The whole table is replaced, including the row for the maths library, so MathLib is what
        // still points to it. That is why it is set again after each reset below.
        rows = c.rows;
        TFenVarnodelt* panel = Open();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(OwnRow, c.ownRow);
        EXPECT_EQ(ParamIndex, c.paramIndex);
        EXPECT_EQ(panel->AM->Enabled(), c.enabled);
        delete panel;
        ResetModule();
        HostWnd = host.Handle();
        MathLib = math.Module;
    }
}

// The component's library is found at row 1, so its search ends inside the table. The own row's
// search meets neither its name nor a row with handle 0 and goes on to index 2, which does not
// exist.
TEST_F(Construction, AnOwnRowWalkRunningOffTheTableIsARangeErrorShownByThePanel) {
    rows.resize(2);  // the maths and component libraries, and nothing that ends the rows
    rows[1].Operat = 8;
    Add(KindLed, Visual(0, 0));
    boxesExpected = 1;
    TFenVarnodelt* panel = Open();
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(boxes.Seen().size(), 1u);
    EXPECT_EQ(boxes.Seen()[0].Text, L"Range check error");
    // The box belongs to the panel's window, so that window already exists when the error is
    // reported.
    EXPECT_EQ(boxes.Seen()[0].Owner, panel->Handle());
    // Shown as far as built: the components are there, the own row was never set.
    EXPECT_EQ(panel->ControlCount(), 4);
    EXPECT_TRUE(panel->Visible());
    EXPECT_EQ(OwnRow, -1);
    // The mutex was fetched before the failing search, so a mutex alone does not mean that a run
    // may start; the AM button stays disabled.
    EXPECT_NE(MathMutex, nullptr);
    EXPECT_FALSE(panel->AM->Enabled());
}

// Two rows carry the same library number and both libraries could describe the component. The
// search stops at the first match, so the second library must not be called at all.
TEST_F(Construction, AsksTheFirstRowOfTheComponentsLibraryOnly) {
    TestCompo second(L"testcompo_b.dll");
    const TTypeCompoDonVisual v = Visual(0, 0);
    second.Set(0, KindLed, &v);
    rows = {Row(L"trilvane.dll", Handle(math.Module)), Row(L"testcompo.dll", Handle(compo.Module), kCompoLib),
            Row(L"testcompo_b.dll", Handle(second.Module), kCompoLib), Row(L"varnodelt.dll", Handle(ThisModule()), 0, 8)};
    Add(KindLed, v);
    Open();
    EXPECT_EQ(compo.CallCount(), 1);
    EXPECT_EQ(second.CallCount(), 0);
}

TEST_F(Construction, AComponentWithoutLibraryOrTypeCompoVisualGetsNothingAndKeepsItsValue) {
    // Three ways to miss: kNoExport leads to the maths library, which has no TypeCompoVisual;
    // kAfterEnd stands in a row behind the one with handle 0, where the search has already ended;
    // kNowhere is in no row.
    const uint32_t kNoExport = 200, kAfterEnd = 300, kNowhere = 400;
    rows = {Row(L"trilvane.dll", Handle(math.Module), kNoExport), Row(L"testcompo.dll", Handle(compo.Module), kCompoLib),
            Row(L"varnodelt.dll", Handle(ThisModule()), 0, 8), Row(L"end.dll", 0),
            Row(L"late.dll", Handle(compo.Module), kAfterEnd)};
    Add(KindLed, Visual(0, 0), L"A", kNoExport);
    Add(KindLed, Visual(0, 0), L"B", kAfterEnd);
    Add(KindLed, Visual(0, 0), L"C", kNowhere);
    Add(KindLed, Visual(0, 0), L"D");
    // 4.5 is a marker. It survives in the three components that find no library function and is
    // replaced by 0 in the fourth, which shows that the record is written only after the function
    // has been found.
    for (auto& c : pending) c.TypeEnvCtrl = 4.5;
    TFenVarnodelt* panel = Open();
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(comps[k].TypeEnvCtrl, 4.5) << k;
        EXPECT_EQ(ControlOf<TLed>(*panel, k), nullptr) << k;
        // A component that was skipped still has its place in TabVisu, all zero, so component
        // numbers and description indexes stay in step.
        TTypeCompoDonVisual zero{};
        EXPECT_EQ(std::memcmp(&Visu()[k], &zero, sizeof zero), 0) << k;
    }
    EXPECT_EQ(comps[3].TypeEnvCtrl, 0.0);
    EXPECT_NE(ControlOf<TLed>(*panel, 3), nullptr);
    EXPECT_EQ(compo.CallCount(), 1);
}

// The library gets the address of a copy of the record, so its writes cannot reach the host's
// table, but the parameter pointer is the host's own variable. The description it returns is what
// lands in TabVisu.
TEST_F(Construction, HandsTheLibraryACopyAndTheHostsParameterVariable) {
    Add(KindLed, Visual(0, 0, 0x1234), L"Lamp");
    pending[0].TypeEnvCtrl = 9.0;
    // A marker deep in the record: finding it in what the library saw shows that the copy carries
    // the component's data and not just its name.
    pending[0].ADonne[10] = 0x5A;
    Open();
    ASSERT_EQ(compo.CallCount(), 1);
    AComposant seen{};
    void* address = nullptr;
    PTPa* parameters = nullptr;
    compo.Call(0, &seen, &address, &parameters);
    EXPECT_NE(address, static_cast<void*>(&comps[0]));
    EXPECT_EQ(parameters, params.Ref());
    EXPECT_EQ(seen.TypeEnvCtrl, 0.0);  // written before the call
    EXPECT_EQ(seen.ADonne[10], 0x5A);
    // What the library did to its copy stays there.
    EXPECT_EQ(comps[0].RTypCompo[0], L'L');
    EXPECT_EQ(comps[0].TypeEnvCtrl, 0.0);
    EXPECT_EQ(Visu()[0].Couleur, 0x1234);
}

// Kinds 0 and 6 lie just outside the valid ones. Their descriptions are stored and their host
// values set to 0, as for a valid kind, but the LED behind them stands at 55, where a first
// control goes.
TEST_F(Construction, KindsOutsideOneToFiveKeepTheirDescriptionButTakeNoRoom) {
    Add(0, Visual(1, 2, 3));
    Add(6, Visual(4, 5, 6));
    Add(KindLed, Visual(0, 0));
    pending[0].TypeEnvCtrl = pending[1].TypeEnvCtrl = 8.0;
    TFenVarnodelt* panel = Open();
    EXPECT_EQ(Visu()[0].Max, 2.0);
    EXPECT_EQ(Visu()[1].Couleur, 6);
    EXPECT_EQ(comps[0].TypeEnvCtrl, 0.0);
    EXPECT_EQ(comps[1].TypeEnvCtrl, 0.0);
    EXPECT_EQ(ControlOf<TLed>(*panel, 2)->Top(), 55);
    EXPECT_EQ(panel->ControlCount(), 4);
}

// Each control starts one pixel below the one before: check box 55, LED 55 + 18 = 73, dial 91,
// display 91 + 52 = 143, bar 143 + 31 = 174, and the range ends at 174 + 18 = 192. The flat dial
// between dial and display adds nothing.
TEST_F(Construction, StacksTheControlsAndPutsTheLabelsBesideThem) {
    Add(KindCheckBox, Visual(0, 1), L"Sw", kCompoLib);
    Add(KindLed, Visual(0, 0), L"Led");
    Add(KindDial, Visual(0, 10, 0, 0, 0, false, L"V"), L"Pot");
    Add(KindDial, Visual(5, 5), L"Flat");  // Max = Min: no control, no room
    Add(KindSegments, Visual(0, 0));
    Add(KindBar, Visual(0, 0));
    TFenVarnodelt* panel = Open();
    auto* box = ControlOf<TCheckBox>(*panel, 0);
    auto* led = ControlOf<TLed>(*panel, 1);
    auto* dial = ControlOf<TDial>(*panel, 2);
    auto* display = ControlOf<TSegmentDisplay>(*panel, 4);
    auto* bar = ControlOf<TBarGraph>(*panel, 5);
    ASSERT_TRUE(box && led && dial && display && bar);
    EXPECT_EQ(ControlOf<TDial>(*panel, 3), nullptr);
    EXPECT_EQ(box->Top(), 55);
    EXPECT_EQ(led->Top(), 73);
    EXPECT_EQ(dial->Top(), 91);
    EXPECT_EQ(display->Top(), 143);
    EXPECT_EQ(bar->Top(), 174);
    EXPECT_EQ(panel->VertScrollBar().Range(), 192);
    for (TControl* c : std::vector<TControl*>{box, led, dial, display, bar}) EXPECT_EQ(c->Left(), 5);
    EXPECT_EQ(box->Caption(), L"Sw0");

    struct LabelAt {
        std::wstring caption;
        int left, top;
        intptr_t tag;
    };
    std::vector<LabelAt> labels;
    for (auto* l : All<TLabel>(*panel)) labels.push_back({l->Caption(), l->Left(), l->Top(), l->Tag()});
    // A label starts one pixel right of its control: 5 + 17 + 1 = 23 for the LED, 5 + 20 + 1 = 26
    // for the display, 5 + 150 + 1 = 156 for the bar. The check box has none, since its caption
    // names it. Only the dial's value label carries the component's number as its tag; the others
    // have -1.
    const std::vector<std::tuple<std::wstring, int, int, intptr_t>> expected = {
        {L"Led1", 23, 73, -1}, {L"Pot2", 57, 101, -1}, {L"5 V", 57, 116, 2}, {L"C4", 26, 143, -1}, {L"C5", 156, 174, -1}};
    ASSERT_EQ(labels.size(), expected.size());
    for (size_t k = 0; k < labels.size(); ++k) {
        EXPECT_EQ(labels[k].caption, std::get<0>(expected[k])) << k;
        EXPECT_EQ(labels[k].left, std::get<1>(expected[k])) << k;
        EXPECT_EQ(labels[k].top, std::get<2>(expected[k])) << k;
        EXPECT_EQ(labels[k].tag, std::get<3>(expected[k])) << k;
    }
    // The child order: the children drawn by the form first, then those ordered after them.
    EXPECT_EQ(panel->Controls(2), led);
    EXPECT_EQ(panel->Controls(6), display);  // after the LED, its label and the dial's two
    // There are twelve children, and the last three are the check box, the dial and the bar at 9,
    // 10 and 11, in component order.
    EXPECT_EQ(panel->Controls(panel->ControlCount() - 3), box);
    EXPECT_EQ(panel->Controls(panel->ControlCount() - 1), bar);
}

// Open is told of five components where the table has two. Both LEDs and their labels are built,
// then index 2 is a range error, and nothing that follows the components is done.
TEST_F(Construction, ACompoCountBeyondTheTableStopsAtTheFirstMissingComponent) {
    Add(KindLed, Visual(0, 0));
    Add(KindLed, Visual(0, 0));
    host.Language = 7;
    boxesExpected = 1;
    TFenVarnodelt* panel = Open(5);
    ASSERT_EQ(boxes.Seen().size(), 1u);
    EXPECT_EQ(boxes.Seen()[0].Text, L"Range check error");
    EXPECT_EQ(panel->ControlCount(), 2 + 4);
    // TabVisu gets its length from the count given, before any component is read, so it has 5
    // entries although two were filled.
    EXPECT_EQ(TabVisu.Length(), 5);
    EXPECT_EQ(panel->Caption(), L"Visual Components");
    EXPECT_EQ(panel->AM->Caption(), L"Off");  // the design's: construction did not get to "Aus"
    EXPECT_EQ(OwnRow, -1);
    EXPECT_FALSE(panel->AM->Enabled());
}

TEST_F(Construction, ABarOrDialOutsideThirtyTwoBitsEndsConstructionWithoutThatControl) {
    struct Case {
        const char* name;
        uint8_t kind;
        // The first LED takes 55 to 73, so the bar starts at 73. With height INT32_MAX - 73 the
        // next free line would be 73 + INT32_MAX - 73 + 1, one too many for 32 bits. With
        // INT32_MAX - 74 it is exactly INT32_MAX: the bar and its label are built and the last LED
        // fails.
        TTypeCompoDonVisual visual;
        int built = 2;  // the first LED and its label only
    } cases[] = {
        {"bar at 3e9", KindBar, Visual(0, 3e9)},
        {"bar not a number", KindBar, Visual(0, std::nan(""))},
        {"dial of 1e12 steps", KindDial, Visual(0, 1e6, 0, 0, 1e-6)},
        {"upright bar 2^31-1 high", KindBar, Visual(0, 50, 0, INT32_MAX, 0, true)},
        {"bar 2^31-1 wide, its label beyond", KindBar, Visual(0, 50, 0, INT32_MAX)},
        {"upright bar ending one past the cursor's range", KindBar, Visual(0, 50, 0, INT32_MAX - 73, 0, true)},
        // The bar fits, to the last pixel of the range; the LED after it does not.
        {"upright bar leaving no room", KindBar, Visual(0, 50, 0, INT32_MAX - 74, 0, true), 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pending.clear();
        compo.Reset();
        Add(KindLed, Visual(0, 0));
        Add(c.kind, c.visual);
        // This LED must never appear: the error ends the whole construction, not just the
        // component that caused it.
        Add(KindLed, Visual(0, 0));
            // The boxes seen add up over the loop, so the expected number grows by one with each
            // case.
            boxesExpected++;
        TFenVarnodelt* panel = Open();
        EXPECT_EQ(boxes.Seen().size(), boxesExpected);
        EXPECT_EQ(panel->ControlCount(), 2 + c.built);
        EXPECT_FALSE(panel->AM->Enabled());
        delete panel;
        ResetModule();
        HostWnd = host.Handle();
        MathLib = math.Module;
        NumLg = 9;
    }
}

// A dial's range must be finite numbers: a bound that is not, or a width beyond the largest
// double, is a range error before the dial's value reaches the host's record or a label.
TEST_F(Construction, ADialWithoutAFiniteRangeEndsConstructionBeforeItsValueIsWritten) {
    const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
    struct Case {
        const char* name;
        // In all of these the range, the step or the end value cannot be held as a finite double;
        // 10 to the 400th, for example, lies beyond the largest one, about 1.8e308.
        TTypeCompoDonVisual visual;
    } cases[] = {
        {"no Min", Visual(nan, 10)},
        {"no Max", Visual(0, nan)},
        {"minus to plus infinity", Visual(-inf, inf)},
        {"to infinity, stepped", Visual(0, inf, 0, 0, 0.5)},
        {"-1e308 to 1e308, a width beyond the largest double", Visual(-1e308, 1e308)},
        {"a step that is not a number, logarithmic", Visual(0, 6, 0, 0, nan, true)},
        {"an infinite step", Visual(0, 10, 0, 0, inf)},
        {"logarithmic up to ten to the 400th", Visual(0, 400, 0, 0, 1, true)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pending.clear();
        compo.Reset();
        Add(KindLed, Visual(0, 0));
        Add(KindDial, c.visual);
        Add(KindLed, Visual(0, 0));
        boxesExpected++;
        TFenVarnodelt* panel = Open();
        ASSERT_EQ(boxes.Seen().size(), boxesExpected);
        EXPECT_EQ(boxes.Seen().back().Text, L"Range check error");
        EXPECT_EQ(panel->ControlCount(), 2 + 2);  // the first LED and its label only
        // This is the 0 written before the library is asked. A dial's start value would have
        // replaced it, so the range must be checked before that value is stored.
        EXPECT_EQ(comps[1].TypeEnvCtrl, 0.0);
        EXPECT_FALSE(panel->AM->Enabled());
        delete panel;
        ResetModule();
        HostWnd = host.Handle();
        MathLib = math.Module;
        NumLg = 9;
    }
}

}  // namespace

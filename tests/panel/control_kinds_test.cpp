// What each kind of control gets from its component's description.
#include <bit>
#include <cmath>

#include "boundary/text_numbers.h"
#include "tests/panel/panel_fixture.h"

#include "panel/control_kinds.h"
#include "panel/segment_codes.h"
#include "run/live_panel.h"

#include "platform/controls/check_box.h"
#include "platform/controls/dial.h"
#include "platform/controls/label.h"
#include "platform/controls/led.h"
#include "platform/controls/progress_bar.h"
#include "platform/controls/seven_segment.h"

using namespace testhost;
using namespace platform;

namespace {

// Checks what the five kinds of component make of their descriptions: the control's state, size
// and colours, the start value written to the host's TypeEnvCtrl, and the label texts. Tests with
// a case table add one component per case and open a single panel, so component k belongs to
// cases[k] and the order of the Add calls must match the table. The first test looks at the same
// controls through the panel's Components(), which leads from a control to its component and to
// the functions of its kind.
class Kinds : public PanelTest {};

// Each component's control reaches its kind's row; no label, run button or run LED is taken for
// a component's control, and a history records what each kind sends or receives.
TEST_F(Kinds, EachComponentsControlReachesItsKindsRow) {
    Add(KindCheckBox, Visual(0, 1, 0));
    Add(KindLed, Visual(0, 0, 0x0000FF));
    Add(KindDial, Visual(0, 10, 0, 0, 0, false, L"V"));
    Add(KindSegments, Visual(0, 0, 0x0000FF));
    Add(KindBar, Visual(0, 100, 0x0000FF));
    // The cast is unchecked and holds only as long as Open creates a TLivePanel; Components() is
    // reached through that type.
    auto* panel = static_cast<varnodelt::TLivePanel*>(Open());
    varnodelt::TComponentControls& components = panel->Components();
    const struct {
        TControl* control;
        uint16_t name;
        // input: the history reads TypeEnvCtrl, the value sent, instead of TypeRecCtrl. refreshed:
        // the kind has a ShowReceived function. typed: it has a TakeNumber function, which here is
        // true of the dial alone.
        bool input, refreshed, typed;
    } cases[] = {
        {ControlOf<TCheckBox>(*panel, 0), varnodelt::kTextKindSwitch, true, false, false},
        {ControlOf<TLed>(*panel, 1), varnodelt::kTextKindLed, false, true, false},
        {ControlOf<TDial>(*panel, 2), varnodelt::kTextKindDial, true, false, true},
        {ControlOf<TSegmentDisplay>(*panel, 3), varnodelt::kTextKindDigit, false, true, false},
        {ControlOf<TBarGraph>(*panel, 4), varnodelt::kTextKindBar, false, true, false},
    };
    for (size_t k = 0; k < std::size(cases); ++k) {
        const auto& c = cases[k];
        ASSERT_NE(c.control, nullptr) << k;
        const varnodelt::TControlKind* kind = components.KindOf(*c.control);
        ASSERT_NE(kind, nullptr) << k;
        EXPECT_EQ(kind->NameText, c.name) << k;
        EXPECT_EQ(kind->ShowReceived != nullptr, c.refreshed) << k;
        EXPECT_EQ(kind->TakeNumber != nullptr, c.typed) << k;
        EXPECT_EQ(components.ComponentOf(*c.control), static_cast<intptr_t>(k));
        // Sent and received values differ for each component, so a sample shows which field and
        // which record it came from: 12 for the dial (sent, k = 2), 24 for the bar (received, k =
        // 4).
        comps[k].TypeEnvCtrl = 10.0 + k;
        comps[k].TypeRecCtrl = 20.0 + k;
        if (c.control == cases[3].control) {
            // A digit's history is the digit it shows (its point left out), not its segment code;
            // a code that shows no digit is no number.
            EXPECT_TRUE(std::isnan(kind->HistorySample(3))) << k;
            // The segment code lies in the bits of the double, so it must be put there with
            // bit_cast; an ordinary conversion would store other bits. The 8 lights the point
            // beside the 7, and the sample is still 7.0.
            comps[k].TypeRecCtrl = std::bit_cast<double>(varnodelt::SegDigits[7].Code | 8);
            EXPECT_EQ(kind->HistorySample(3), 7.0);
            continue;
        }
        EXPECT_EQ(kind->HistorySample(static_cast<intptr_t>(k)), (c.input ? 10.0 : 20.0) + k) << k;
    }
    // The dial's value label belongs to the dial's component without being its control.
    TLabel* valueLabel = ValueLabel(*panel, 2);
    ASSERT_NE(valueLabel, nullptr);
    // ComponentOf answers for this label too, so a component number does not prove that a control
    // is the component's own. KindOf does: it gives null for the labels, the run button and the
    // run LED.
    EXPECT_EQ(components.ComponentOf(*valueLabel), 2);
    for (TLabel* label : All<TLabel>(*panel)) EXPECT_EQ(components.KindOf(*label), nullptr) << label->Caption();
    EXPECT_EQ(components.KindOf(*panel->AM), nullptr);
    EXPECT_EQ(components.KindOf(*panel->LedFoncTrl), nullptr);
    // Kinds run from 1 to KindBar; the values next to both ends give null instead of reading
    // outside the table.
    EXPECT_EQ(varnodelt::ControlKind(0), nullptr);
    EXPECT_EQ(varnodelt::ControlKind(KindBar + 1), nullptr);
}

// Any Max other than zero checks the box, negative ones included, and -0.0 counts as zero. The
// value sent is 1 or 0, not Max itself: 0.5 and -1 both send 1.
TEST_F(Kinds, ACheckBoxStartsCheckedWhenMaxIsNotZero) {
    struct Case {
        double max;
        bool checked;
        double sent;
    } cases[] = {{0.0, false, 0.0}, {-0.0, false, 0.0}, {-1.0, true, 1.0}, {0.5, true, 1.0}};
    for (const auto& c : cases) Add(KindCheckBox, Visual(0, c.max, 0x00FFFF), L"Switch");
    TFenVarnodelt* panel = Open();
    for (size_t k = 0; k < std::size(cases); ++k) {
        auto* box = ControlOf<TCheckBox>(*panel, static_cast<int>(k));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->Checked(), cases[k].checked) << k;
        EXPECT_EQ(comps[k].TypeEnvCtrl, cases[k].sent) << k;
        EXPECT_EQ(box->Color(), 0x00FFFFu);
        EXPECT_EQ(box->Caption(), L"Switch" + std::to_wstring(k));
    }
}

TEST_F(Kinds, AnLedIsOffWithThePanelsColourAndLitInItsOwn) {
    Add(KindLed, Visual(0, 0, 0x0000FF));
    // A marker that construction must replace with 0, even though an LED only shows what it
    // receives.
    pending[0].TypeEnvCtrl = 3.0;
    TFenVarnodelt* panel = Open();
    auto* led = ControlOf<TLed>(*panel, 0);
    EXPECT_FALSE(led->Status());
    EXPECT_EQ(led->ColorOn(), 0x0000FFu);
    EXPECT_EQ(led->ColorOff(), clSilver);
    EXPECT_EQ(led->Width(), 17);
    EXPECT_EQ(comps[0].TypeEnvCtrl, 0.0);
}

// Without a step the range is cut into 100: for 2 to 10 the step is 0.08, and the default position
// 50 sends 2 + 50 * 0.08 = 6. With a step the dial starts at 0, and the number of steps is the
// range divided by it: 10 / 0.5 = 20, and 10 / 3 gives 3 whole steps.
TEST_F(Kinds, ADialTakesItsScaleFromTheDescription) {
    struct Case {
        const char* name;
        TTypeCompoDonVisual visual;
        // defaultPos keeps the Taux as given, while position is held within the dial: a Taux of
        // 150 leaves 150 and 100.
        int position, defaultPos, dialMax;
        double step, sent;
        std::wstring label;
    } cases[] = {
        {"100 steps, default position", Visual(0, 10, 0, 0, 0, false, L"V"), 50, 50, 100, 0.1, 5.0, L"5 V"},
        {"100 steps, Taux 20", Visual(0, 10, 0, 20, 0, false, L"V"), 20, 20, 100, 0.1, 2.0, L"2 V"},
        {"100 steps from 2", Visual(2, 10, 0, 0, 0, false, L"mA"), 50, 50, 100, 0.08, 6.0, L"6 mA"},
        // The position stops at the dial's end; the label shows the value sent.
        {"Taux beyond the range", Visual(0, 10, 0, 150, 0, false, L"V"), 100, 150, 100, 0.1, 10.0, L"10 V"},
        {"negative step", Visual(0, 10, 0, 0, -0.5, false, L"V"), 0, 0, 20, 0.5, 0.0, L"0 V"},
        {"step 3", Visual(0, 10, 0, 0, 3), 0, 0, 3, 3.0, 0.0, L"0 "},
        {"logarithmic", Visual(1, 6, 0, 0, 1, true, L"Ohm"), 0, 0, 100, 1.0, 1.0, L"1 Ohm"},
    };
    for (const auto& c : cases) Add(KindDial, c.visual);
    TFenVarnodelt* panel = Open();
    for (size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(cases[k].name);
        auto* dial = ControlOf<TDial>(*panel, static_cast<int>(k));
        ASSERT_NE(dial, nullptr);
        EXPECT_EQ(dial->Position(), cases[k].position);
        EXPECT_EQ(dial->DefaultPos(), cases[k].defaultPos);
        EXPECT_EQ(dial->Min(), 0);
        EXPECT_EQ(dial->Max(), cases[k].dialMax);
        // Ecart in TabVisu is the step in use, not the one the library returned: 0 has become a
        // hundredth of the range, and -0.5 its positive value.
        EXPECT_DOUBLE_EQ(Visu()[k].Ecart, cases[k].step);
        EXPECT_DOUBLE_EQ(comps[k].TypeEnvCtrl, cases[k].sent);
        // The text is the number, a blank and the unit; the blank stays when there is no unit.
        EXPECT_EQ(ValueLabel(*panel, static_cast<int>(k))->Caption(), cases[k].label);
        EXPECT_EQ(ValueLabel(*panel, static_cast<int>(k))->FontColor(), clBlue);
        EXPECT_EQ(dial->PointerShape(), psTriangle);
        EXPECT_EQ(dial->TickStyle(), tsNone);
        EXPECT_FALSE(dial->ParentColor());
    }
}

// With Max equal to or below Min no dial is built and the description is left alone, so the step
// stays -2 instead of turning positive as it does for a dial with a range.
TEST_F(Kinds, ADialWithoutRangeKeepsItsDescriptionAsReturned) {
    Add(KindDial, Visual(5, 5, 0, 0, -2));
    Add(KindDial, Visual(6, 5, 0, 0, -2));
    TFenVarnodelt* panel = Open();
    EXPECT_EQ(All<TDial>(*panel).size(), 0u);
    EXPECT_EQ(Visu()[0].Ecart, -2.0);
    EXPECT_EQ(Visu()[1].Ecart, -2.0);
    EXPECT_EQ(panel->ControlCount(), 2);
}

TEST_F(Kinds, ADialsValueTextComesFromTheMathsLibraryWhenAsked) {
    // The text must be set before Open, because the label is written during construction.
    math.SetText(L"4.7k", 0);
    Add(KindDial, Visual(0, 9400, 0, 0, 0, false, L"Ohm", true));
    TFenVarnodelt* panel = Open();
    EXPECT_EQ(ValueLabel(*panel, 0)->Caption(), L"4.7k Ohm");
    double value = 0;
    int32_t capacity = 0;
    bool zeroed = false;
    EXPECT_EQ(math.Calls(&value, &capacity, &zeroed), 1);
    // Half of the range 0 to 9400: position 50 times the step 94. The library gets the plain
    // number and the unit is added to its text afterwards.
    EXPECT_EQ(value, 4700.0);
    EXPECT_EQ(capacity, 5000);
    EXPECT_TRUE(zeroed);
}

// The library fills all 5000 characters and leaves no room for a terminator. Reading must stop at
// the buffer's capacity, so the caption is 5000 characters plus a blank and the V.
TEST_F(Kinds, AValueTextWithoutTerminatorIsReadToTheBuffersEnd) {
    math.SetText(L"", 5000);
    Add(KindDial, Visual(0, 1, 0, 0, 0, false, L"V", true));
    TFenVarnodelt* panel = Open();
    const std::wstring caption = ValueLabel(*panel, 0)->Caption();
    EXPECT_EQ(caption.size(), 5000u + 2);
    EXPECT_EQ(caption.substr(5000), L" V");
}

TEST_F(Kinds, ASegmentedDisplayHasOneDigitWhosePointFollowsLogOnOff) {
    Add(KindSegments, Visual(0, 0, 0x00FF00, 0, 0, true));
    Add(KindSegments, Visual(0, 0, 0x0000FF, 0, 0, false));
    TFenVarnodelt* panel = Open();
    for (int k = 0; k < 2; ++k) {
        auto* display = ControlOf<TSegmentDisplay>(*panel, k);
        ASSERT_NE(display, nullptr);
        ASSERT_EQ(display->Digits().Count(), 1);
        EXPECT_EQ(display->Digits()[0]->UseDP(), k == 0);
        EXPECT_EQ(display->Digits()[0]->Text(), L"");
        EXPECT_EQ(display->Width(), 20);
        EXPECT_EQ(display->Height(), 30);
        EXPECT_EQ(display->Color(), clSilver);
        // Unlit segments have the colour of the background, so a digit shows nothing but its lit
        // segments.
        EXPECT_EQ(display->SegmentUnlitColor(), clSilver);
        EXPECT_EQ(display->SegmentLitColor(), k == 0 ? 0x00FF00u : 0x0000FFu);
    }
}

// Max is the start position, not the end of the scale, which is fixed at 0 to 100: 250 is held at
// 100. Halves go to the even neighbour, 42.5 to 42 and 43.5 to 44. Taux sets the length, which is
// the width of a lying bar and the height of an upright one.
TEST_F(Kinds, ABarStartsAtItsRoundedMaxWithTheSizeItsTauxGives) {
    // This size depends on the system's settings, so the expected height is asked for at run time
    // rather than written as a number.
    const int arrow = GetSystemMetrics(SM_CYVSCROLL);
    struct Case {
        const char* name;
        TTypeCompoDonVisual visual;
        int position, width, height;
        TProgressBarOrientation orientation;
    } cases[] = {
        {"42.5 to even", Visual(0, 42.5), 42, 150, 17, pbHorizontal},
        {"43.5 to even", Visual(0, 43.5), 44, 150, 17, pbHorizontal},
        {"horizontal, Taux 120", Visual(0, 10, 0, 120), 10, 120, 17, pbHorizontal},
        {"upright, Taux 80", Visual(0, 10, 0, 80, 0, true), 10, 17, 80, pbVertical},
        {"upright, default size", Visual(0, 10, 0, 0, 0, true), 10, 150, arrow, pbVertical},
        {"beyond the range", Visual(0, 250), 100, 150, 17, pbHorizontal},
    };
    for (const auto& c : cases) Add(KindBar, c.visual);
    TFenVarnodelt* panel = Open();
    for (size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(cases[k].name);
        auto* bar = ControlOf<TBarGraph>(*panel, static_cast<int>(k));
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->Position(), cases[k].position);
        EXPECT_EQ(bar->Width(), cases[k].width);
        EXPECT_EQ(bar->Height(), cases[k].height);
        EXPECT_EQ(bar->Orientation(), cases[k].orientation);
        EXPECT_EQ(bar->Min(), 0);
        EXPECT_EQ(bar->Max(), 100);
        EXPECT_EQ(bar->BackgroundColor(), clSilver);
        // The start position is only shown; the host's record gets 0, whatever Max is.
        EXPECT_EQ(comps[k].TypeEnvCtrl, 0.0);
    }
}

}  // namespace

// The operator's inputs: dials and check boxes write their component's sent value.
#include <cmath>
#include <limits>
#include <thread>

#include "tests/panel/panel_fixture.h"

#include "platform/controls/check_box.h"
#include "platform/controls/dial.h"
#include "platform/controls/label.h"

using namespace testhost;
using namespace platform;

namespace {

// Each test adds components, opens the panel, then moves a control from code and reads back what
// arrived in comps[k].TypeEnvCtrl and, for dials, in the value label. ControlOf takes the
// component's index, so k names the same component in the panel and in the table.
class Inputs : public PanelTest {};

TEST_F(Inputs, ALinearDialSendsPositionTimesStepPlusMinAndShowsItWithItsUnit) {
    Add(KindDial, Visual(0, 50, 0, 0, 0.5, false, L"V"));
    // A step of 0 divides the range into 100 steps: (12 - 2) / 100 = 0.1 here, so position 25
    // sends 25 * 0.1 + 2 = 4.5.
    Add(KindDial, Visual(2, 12, 0, 0, 0, false, L""));
    TFenVarnodelt* panel = Open();
    auto* dial = ControlOf<TDial>(*panel, 0);
    dial->SetPosition(7);
    EXPECT_EQ(comps[0].TypeEnvCtrl, 3.5);
    EXPECT_EQ(ValueLabel(*panel, 0)->Caption(), L"3.5 V");
    // Going back to 0 must send Min itself and show it without decimals.
    dial->SetPosition(0);
    EXPECT_EQ(comps[0].TypeEnvCtrl, 0.0);
    EXPECT_EQ(ValueLabel(*panel, 0)->Caption(), L"0 V");

    auto* other = ControlOf<TDial>(*panel, 1);
    other->SetPosition(25);
    EXPECT_DOUBLE_EQ(comps[1].TypeEnvCtrl, 4.5);
    EXPECT_EQ(ValueLabel(*panel, 1)->Caption(), L"4.5 ");  // an empty unit leaves the blank
    // Turning the second dial must leave the first one's label alone.
    EXPECT_EQ(ValueLabel(*panel, 0)->Caption(), L"0 V");
    // The name labels (Tag -1) never change.
    for (auto* l : All<TLabel>(*panel)) {
        if (l->Tag() == -1) {
            EXPECT_EQ(l->Caption().substr(0, 1), L"C");
        }
    }
}

// Seven steps of a seventh over -max/2..max/2: position times step plus Min would round past
// the largest double at the top position.
TEST_F(Inputs, AFiniteRangeGivesFiniteValuesAtEveryPosition) {
    // The range from -big/2 to big/2 is exactly big wide, the widest that still has a finite
    // difference, so a slight rounding up anywhere is enough to reach infinity.
    constexpr double big = std::numeric_limits<double>::max();
    Add(KindDial, Visual(-big / 2, big / 2, 0, 0, big / 7, false, L"V"));
    Add(KindDial, Visual(-big / 2, big / 2, 0, 100, 0, false, L"V"));  // 100 steps, made at the top
    TFenVarnodelt* panel = Open();
    // No message box may have appeared while the panel was built from these extreme values.
    ASSERT_EQ(boxes.Seen().size(), 0u);
    // Checked before any turn, because the second dial already sends a value when it is made at
    // its top position.
    EXPECT_TRUE(std::isfinite(comps[1].TypeEnvCtrl));
    for (int k : {0, 1}) {
        auto* dial = ControlOf<TDial>(*panel, k);
        ASSERT_NE(dial, nullptr) << k;
        // The top comes twice: the second visit arrives from 0 and so is a real change, even for
        // the dial that starts there.
        for (int p : {dial->Max(), 0, dial->Max()}) {
            dial->SetPosition(p);
            EXPECT_TRUE(std::isfinite(comps[k].TypeEnvCtrl)) << k << " at " << p;
            // The factor allows a few units of rounding in the last place; the limit itself stays
            // finite, so an infinite value fails here too.
            EXPECT_LE(std::fabs(comps[k].TypeEnvCtrl), big / 2 * (1 + 1e-15)) << k << " at " << p;
            const std::wstring caption = ValueLabel(*panel, k)->Caption();
            // The text is checked apart from the number, since a finite value could still be
            // formatted through an overflowing step.
            EXPECT_EQ(caption.find(L"INF"), std::wstring::npos) << k << " at " << p;
            EXPECT_EQ(caption.find(L"NAN"), std::wstring::npos) << k << " at " << p;
        }
    }
}

TEST_F(Inputs, ALogarithmicDialSendsPowersOfTen) {
    // For a logarithmic dial Min and Max are exponents: position p of 100 sends 10^(6 * p / 100),
    // so 50 gives 10^3 = 1000 and 1 gives 10^0.06.
    Add(KindDial, Visual(0, 6, 0, 0, 1, true, L"Ohm"));
    TFenVarnodelt* panel = Open();
    auto* dial = ControlOf<TDial>(*panel, 0);
    struct Case {
        int position;
        double sent;
        // Empty where the text is not checked, as for 10^0.06, which has no short decimal form.
        std::wstring label;
    } cases[] = {{50, 1000, L"1000 Ohm"}, {100, 1000000, L"1000000 Ohm"}, {0, 1, L"1 Ohm"}, {1, std::pow(10.0, 0.06), L""}};
    for (const auto& c : cases) {
        dial->SetPosition(c.position);
        EXPECT_DOUBLE_EQ(comps[0].TypeEnvCtrl, c.sent) << c.position;
        if (!c.label.empty()) {
            EXPECT_EQ(ValueLabel(*panel, 0)->Caption(), c.label);
        }
    }
}

TEST_F(Inputs, TheValueTextComesFromTheMathsLibraryOrErrorFiveWhenItIsGone) {
    Add(KindDial, Visual(0, 100, 0, 0, 1, false, L"Ohm", true));
    TFenVarnodelt* panel = Open();
    auto* dial = ControlOf<TDial>(*panel, 0);
    // The test library returns this prepared text, so the label shows whether the caption came
    // from the library.
    math.SetText(L"47", 0);
    dial->SetPosition(47);
    EXPECT_EQ(ValueLabel(*panel, 0)->Caption(), L"47 Ohm");
    double value = 0;
    EXPECT_EQ(math.Calls(&value, nullptr, nullptr), 2);  // construction, then this change
    EXPECT_EQ(value, 47.0);

    TestMath withoutFloat(L"testmath_nofloat.dll");
    // Swapping the module under an open panel shows that the function is looked up at the time of
    // the change, not kept from construction.
    MathLib = withoutFloat.Module;
    host.Messages.clear();
    dial->SetPosition(48);
    // The value is sent even though its text cannot be made; the label keeps the last good
    // caption, and one error line goes to the host.
    EXPECT_EQ(comps[0].TypeEnvCtrl, 48.0);
    EXPECT_EQ(ValueLabel(*panel, 0)->Caption(), L"47 Ohm");
    EXPECT_EQ(host.Lines(), std::vector<std::wstring>{L"0101;Varnodelt.dll; FloatToStrElc=nil, error = 5"});
    EXPECT_EQ(WaitForSingleObject(MathMutex, 0), WAIT_OBJECT_0);
    ReleaseMutex(MathMutex);
}

TEST_F(Inputs, ACheckBoxSendsExactlyOneOrZero) {
    Add(KindCheckBox, Visual(0, 0));
    TFenVarnodelt* panel = Open();
    auto* box = ControlOf<TCheckBox>(*panel, 0);
    // A value that is neither 0 nor 1 is put there first, so the check proves a fresh write of
    // exactly 1.0 instead of a leftover.
    comps[0].TypeEnvCtrl = 0.25;
    box->SetChecked(true);
    EXPECT_EQ(comps[0].TypeEnvCtrl, 1.0);
    comps[0].TypeEnvCtrl = -7;
    box->SetChecked(false);
    EXPECT_EQ(comps[0].TypeEnvCtrl, 0.0);
}

TEST_F(Inputs, ATableReplacedBetweenTwoInputsGetsTheSecondWrite) {
    Add(KindDial, Visual(0, 50, 0, 0, 0.5, false, L"V"));
    Add(KindCheckBox, Visual(0, 0));
    TFenVarnodelt* panel = Open();
    ControlOf<TDial>(*panel, 0)->SetPosition(4);
    EXPECT_EQ(comps[0].TypeEnvCtrl, 2.0);
    comps.Resize(2);  // the host's reallocation: same contents, new block
    // The panel has to find the table again through the host's reference at each input; a pointer
    // kept from the first turn would write 3.0 into the old block.
    ControlOf<TDial>(*panel, 0)->SetPosition(6);
    ControlOf<TCheckBox>(*panel, 1)->SetChecked(true);
    EXPECT_EQ(comps[0].TypeEnvCtrl, 3.0);
    EXPECT_EQ(comps[1].TypeEnvCtrl, 1.0);
    // Fails if either input wrote through an address from before the Resize.
    EXPECT_TRUE(comps.RetiredUntouched());
}

TEST_F(Inputs, AnInputForAComponentBeyondTheTableWritesNothingAndFreesTheLock) {
    Add(KindDial, Visual(0, 50, 0, 0, 0.5));
    Add(KindCheckBox, Visual(0, 0));
    TFenVarnodelt* panel = Open();
    // With no elements left, even component 0 lies beyond the table, so both inputs meet the
    // bounds check.
    comps.Replace(0);
    ControlOf<TDial>(*panel, 0)->SetPosition(9);
    ControlOf<TCheckBox>(*panel, 1)->SetChecked(true);
    EXPECT_EQ(WaitForSingleObject(MathMutex, 0), WAIT_OBJECT_0);
    ReleaseMutex(MathMutex);
}

TEST_F(Inputs, ADialTurnedWhileTheSimulationHoldsTheLockWaitsThenWrites) {
    Add(KindDial, Visual(0, 50, 0, 0, 0.5));
    TFenVarnodelt* panel = Open();
    // Manual reset and initially unset: it tells this thread that the simulation really owns the
    // mutex before the dial is turned.
    HANDLE held = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<bool> released{false};
    std::thread simulation([&] {
        WaitForSingleObject(MathMutex, INFINITE);
        SetEvent(held);
        Sleep(150);
        // Set before the mutex is released, so whoever gets the mutex next must see true; the
        // other order would let the check below fail by chance.
        released = true;
        ReleaseMutex(MathMutex);
    });
    WaitForSingleObject(held, INFINITE);
    const DWORD t0 = GetTickCount();
    ControlOf<TDial>(*panel, 0)->SetPosition(10);
    EXPECT_TRUE(released.load());
    // The limit is below the 150 ms of sleep because the clock starts after the event and
    // GetTickCount advances in coarse ticks. The unsigned difference stays right when the counter
    // wraps.
    EXPECT_GE(GetTickCount() - t0, 100u);
    EXPECT_EQ(comps[0].TypeEnvCtrl, 5.0);
    // The thread uses locals by reference and must be joined before they go; destroying a joinable
    // std::thread ends the process.
    simulation.join();
    CloseHandle(held);
}

}  // namespace

namespace {

class DialValues : public PanelTest {};

// A value given as a number lands on the nearest position, clamped, and goes the way a turn goes.
TEST_F(DialValues, ANumberSetsTheNearestPositionOfLinearSteppedAndLogarithmicDials) {
    Add(KindDial, Visual(0, 10, 0, 0, 0, false, L"V"));     // linear: 100 steps of 0.1
    Add(KindDial, Visual(2, 12, 0, 0, 0.5, false, L"V"));   // stepped: 20 steps of 0.5 from 2
    Add(KindDial, Visual(0, 6, 0, 0, 1, true, L"Ohm"));     // logarithmic: 1 to 10^6 over 100
    TFenVarnodelt* panel = Open();
    struct Case {
        int k;
        double value;
        bool accepted;
        // For NaN this is 0 because the earlier -3 was clamped there, and a refused number moves
        // nothing.
        int position;
        double sent;
    } cases[] = {
        {0, 4.7, true, 47, 4.7},       {0, 4.74, true, 47, 4.7},     {0, 99, true, 100, 10},
        {0, -3, true, 0, 0},           {1, 4.6, true, 5, 4.5},       {1, 4.75, true, 6, 5.0},
        {1, 1e9, true, 20, 12},        {2, 1000, true, 50, 1000},    {2, 0.5, true, 0, 1},
        {2, 0, true, 0, 1},            {2, 1e12, true, 100, 1e6},    {0, std::nan(""), false, 0, 0},
    };
    for (const auto& c : cases) {
        auto* dial = ControlOf<TDial>(*panel, c.k);
        EXPECT_EQ(panel->SetDialValue(*dial, c.value), c.accepted) << c.k << " " << c.value;
        EXPECT_EQ(dial->Position(), c.position) << c.k << " " << c.value;
        // The relative part scales with values up to 10^6; the absolute part keeps the tolerance
        // above zero where 0 is expected.
        EXPECT_NEAR(comps[c.k].TypeEnvCtrl, c.sent, 1e-9 * std::fabs(c.sent) + 1e-12) << c.k << " " << c.value;
    }
    // The last number for this dial was 1e12, so the label must show the clamped value and not the
    // one asked for.
    EXPECT_EQ(ValueLabel(*panel, 2)->Caption(), L"1000000 Ohm");
}

}  // namespace

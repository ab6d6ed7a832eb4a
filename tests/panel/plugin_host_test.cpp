// The plug-in object and the panel's launch as a host reaches them: CreatePlugin and the
// object's table of operations, called the way a host written in C calls them.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "hostkit/picture.h"
#include "tests/support/host.h"
#include "tests/support/panel_host.h"
#include "tests/support/plugin.h"
#include "tests/support/plugin_fixture.h"
#include "tests/support/siblings.h"

using namespace testhost;

namespace {

// Checks the plug-in from outside: tests open the panel through Click or call the object's
// operations directly, then judge the outcome by the messages the host received, the arrays it
// shares with the panel, and the window's pixels. The component array is that shared state: a
// click on the panel's switch writes component 1, and the lamp's colour follows component 0. The
// base SetUp has to run first, and a test's language answer or table change must be in place
// before Click, which opens the panel synchronously.
class PluginHost : public HostedPlugin {
protected:
    RangeErrors rangeErrors;
    HostArray<AComposant> comps{2};

    void SetUp() override {
        HostedPlugin::SetUp();
        comps[0] = Component(100, L"Lamp", 1, 0);
        comps[1] = Component(100, L"Switch", 2, 1);
        // The lamp comes first, so its LED sits at the top of the column and the check box one row
        // below; the fixed mouse and pixel positions in the tests depend on this order.
        const TTypeCompoDonVisual led = Visual(0, 0, 0xFF), box = Visual(0, 1);
        compo.Set(0, KindLed, &led);
        compo.Set(1, KindCheckBox, &box);
    }
    // The count is passed separately from the array, so 0 can be given while both components
    // exist. Clearing first makes message counts cover this click alone.
    void Click(uint16_t i) {
        host.Messages.clear();
        DoClick(i, comps);
    }
};

TEST_F(PluginHost, TheObjectAnswersItsInterfaceAndCountsItsReferences) {
    EXPECT_STREQ(V(object).Caption(object), L"Varnodelt");
    const uint64_t bitmap = V(object).Bitmap(object);
    // A repeated call gives the same handle, so the object keeps one bitmap rather than making one
    // per call.
    EXPECT_EQ(V(object).Bitmap(object), bitmap);
    BITMAP info{};
    ASSERT_EQ(GetObjectW(reinterpret_cast<HBITMAP>(bitmap), sizeof info, &info), int(sizeof info));
    EXPECT_EQ(info.bmWidth, 16);

    // The all-zero GUID is accepted as an interface of the object, and each successful query adds
    // a reference.
    const GUID zero{};
    void* same = nullptr;
    EXPECT_EQ(V(object).QueryInterface(object, &zero, &same), S_OK);
    EXPECT_EQ(same, object);
    EXPECT_EQ(V(object).QueryInterface(object, &IID_IUnknown, &same), S_OK);
    // Starts non-null so that the null afterwards proves the failed query wrote it; a failed query
    // adds no reference.
    void* other = reinterpret_cast<void*>(1);
    EXPECT_EQ(V(object).QueryInterface(object, &IID_IDispatch, &other), E_NOINTERFACE);
    EXPECT_EQ(other, nullptr);
    // Two references were added; the count goes 1 -> 3 -> 2 -> 1.
    EXPECT_EQ(V(object).AddRef(object), 4u);
    EXPECT_EQ(V(object).Release(object), 3u);
    EXPECT_EQ(V(object).Release(object), 2u);
    EXPECT_EQ(V(object).Release(object), 1u);
}

// The variable passed in is both input and output: null just receives a new object, while a
// non-null one is released and overwritten.
TEST_F(PluginHost, EachCreatePluginMakesAnObjectOfItsOwnAndReleasesTheOneItReplaces) {
    void* second = nullptr;
    plugin.CreatePlugin(reinterpret_cast<IUtilLog**>(&second));
    EXPECT_NE(second, object);
    EXPECT_NE(V(second).Bitmap(second), V(object).Bitmap(object));
    V(second).AddRef(second);  // keep it beyond the replacement
    void* variable = second;
    IUtilLog** returned = plugin.CreatePlugin(reinterpret_cast<IUtilLog**>(&variable));
    EXPECT_EQ(returned, reinterpret_cast<IUtilLog**>(&variable));
    EXPECT_NE(variable, second);
    // The count was 1 from creation plus 1 from AddRef; the replacement took one away, so this
    // release reaches 0.
    EXPECT_EQ(V(second).Release(second), 0u);  // the variable's reference went with the replacement
    EXPECT_EQ(V(variable).Release(variable), 0u);
}

TEST_F(PluginHost, ZeroComponentsIsErrorOneWhateverElse) {
    Click(0);
    ASSERT_EQ(host.Lines(), std::vector<std::wstring>{L"0101;Varnodelt.dll; i=0, error = 1"});
    EXPECT_EQ(host.Messages.size(), 3u);
    EXPECT_EQ(PanelWindow(), nullptr);
}

TEST_F(PluginHost, LanguageZeroIsErrorTwo) {
    host.Language = 0;
    Click(2);
    // The language request comes first, followed by the same three messages that an error report
    // took for zero components.
    ASSERT_EQ(host.Messages.size(), 4u) << Describe(host.Messages);
    EXPECT_EQ(host.Messages[0], (Received{WM_HOST_LANG, 0, 0, L""}));
    EXPECT_EQ(host.Lines(), std::vector<std::wstring>{L"0101;Varnodelt.dll; NumLg=0, error = 2"});
    EXPECT_EQ(PanelWindow(), nullptr);
}

TEST_F(PluginHost, ALanguageAnswerBeyondSixteenBitsIsARangeError) {
    // 65536 is one above the largest unsigned 16-bit value and -1 is below the smallest. Either
    // one stops the launch after the language request, so no error line follows.
    for (LRESULT answer : {LRESULT{65536}, LRESULT{-1}}) {
        host.Language = answer;
        const int before = rangeErrors.Count();
        Click(2);
        EXPECT_EQ(rangeErrors.Count(), before + 1);
        EXPECT_EQ(host.Messages.size(), 1u);
        EXPECT_EQ(PanelWindow(), nullptr);
    }
}

TEST_F(PluginHost, OpensThePanelAndRefusesOnceTheOwnRowIsActivatedOrGone) {
    Click(2);
    HWND panel = PanelWindow();
    ASSERT_NE(panel, nullptr);
    wchar_t caption[64] = {};
    GetWindowTextW(panel, caption, 64);
    EXPECT_STREQ(caption, L"Visuals components");
    EXPECT_EQ(host.Messages[0].Msg, UINT{WM_HOST_LANG});
    EXPECT_EQ(comps[1].TypeEnvCtrl, 1.0);  // the switch starts on
    // The panel is closed first, as otherwise the later checks for no window would find this one.
    SendMessageW(panel, WM_CLOSE, 0, 0);
    PumpFor(50);
    ASSERT_EQ(PanelWindow(), nullptr);

    dll[2].Activate = 1;
    Click(2);
    EXPECT_TRUE(host.Messages.empty());
    EXPECT_EQ(PanelWindow(), nullptr);
    // The own row was row 2: a table of two rows leaves it outside.
    dll.Resize(2);
    Click(2);
    EXPECT_EQ(rangeErrors.Count(), 1);
    EXPECT_TRUE(host.Messages.empty());
    EXPECT_EQ(rangeErrors.Count(), 1);
    // The zero count is still reported although the own row is outside the table, so that check
    // comes before the row is read.
    Click(0);
    EXPECT_EQ(host.Lines().size(), 1u);
}

TEST_F(PluginHost, ARunStartedWithTheMouseReachesTheHostAndItsParameterSlot) {
    Click(2);
    HWND panel = PanelWindow();
    ASSERT_NE(panel, nullptr);
    host.Messages.clear();
    // The run button spans 103 to 146 across and 8 to 33 down in the 96 dpi layout, so this point
    // is near its middle.
    const LPARAM onButton = MAKELPARAM(124, 20);
    SendMessageW(panel, WM_LBUTTONDOWN, MK_LBUTTON, onButton);
    SendMessageW(panel, WM_LBUTTONUP, 0, onButton);
    ASSERT_FALSE(host.Messages.empty());
    EXPECT_EQ(host.Messages[0], (Received{WM_HOST_RUN, 1, 0, L""}));
    EXPECT_EQ(params[30], 1.0);
    // Three slots make index 2 the last one; CopyParam is expected to put there the run value that
    // the panel wrote to params[30].
    HostArray<double> copy(3);
    plugin.CopyParam(copy.Ref(), 2);
    EXPECT_EQ(copy[2], 1.0);
    // Closing is refused while the run is on.
    SendMessageW(panel, WM_CLOSE, 0, 0);
    // Gives a close that is carried out later the time to happen before the window is checked.
    PumpFor(100);
    EXPECT_TRUE(IsWindow(panel));

    SendMessageW(panel, WM_LBUTTONDOWN, MK_LBUTTON, onButton);
    SendMessageW(panel, WM_LBUTTONUP, 0, onButton);
    // The lines are counted from the clear after opening, and waiting for all three makes index 1
    // valid to read.
    ASSERT_TRUE(PumpUntil([&] { return host.Lines().size() == 3; }));
    EXPECT_EQ(host.Lines()[1], L"0101;Varnodelt.dll;Off");
    EXPECT_EQ(params[30], 0.0);
    plugin.CopyParam(copy.Ref(), 2);
    EXPECT_EQ(copy[2], 0.0);
    EXPECT_EQ(rangeErrors.Count(), 0);
}

TEST_F(PluginHost, ReleasingTheObjectLeavesTheOpenPanelWorking) {
    Click(2);
    HWND panel = PanelWindow();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(V(object).Release(object), 0u);
    // The count has reached zero, so the pointer must not be used again.
    object = nullptr;
    // Rows are 18 apart: the LED starts at 55 and the check box at 91 - 18 = 73, so 81 is 8 pixels
    // inside it.
    const LPARAM onSwitch = MAKELPARAM(10, 91 - 18 + 8);  // the check box below the LED
    SendMessageW(panel, WM_LBUTTONDOWN, MK_LBUTTON, onSwitch);
    SendMessageW(panel, WM_LBUTTONUP, 0, onSwitch);
    EXPECT_EQ(comps[1].TypeEnvCtrl, 0.0);
}

TEST_F(PluginHost, ARunShowsWhatTheSimulationWritesUnderTheMathsMutex) {
    // The host's simulation: while a run is on, the lamp follows the switch.
    std::atomic<bool> running{false};
    std::thread simulation;
    HANDLE mutex = math.Mutex();
    // The handler runs inside the click that sends the run message, which is why the flag can be
    // checked straight after the click.
    host.OnMessage = [&](const Received& r) {
        if (r.Msg != WM_HOST_RUN) return;
        if (r.WParam == 1) {
            running = true;
            simulation = std::thread([&] {
                while (running) {
                    // The write happens with the mutex held, and the sleep comes after the release
                    // so that the panel can take its turn.
                    WaitForSingleObject(mutex, INFINITE);
                    comps[0].TypeRecCtrl = comps[1].TypeEnvCtrl;
                    ReleaseMutex(mutex);
                    Sleep(5);
                }
            });
        } else {
            // The flag must drop before the join or the loop would never end. The thread may also
            // need the mutex once more to finish, so a panel holding it while sending this message
            // would hang here.
            running = false;
            simulation.join();
        }
    };
    Click(2);
    HWND panel = PanelWindow();
    ASSERT_NE(panel, nullptr);
    const LPARAM onButton = MAKELPARAM(124, 20), onSwitch = MAKELPARAM(10, 81);
    // The LED starts at (5, 55), so (13, 63) is 8 pixels inside it. Its unlit colour is taken
    // before the run for later comparison.
    const COLORREF off = PrintedPixel(panel, 13, 63);
    SendMessageW(panel, WM_LBUTTONDOWN, MK_LBUTTON, onButton);
    SendMessageW(panel, WM_LBUTTONUP, 0, onButton);
    ASSERT_TRUE(running.load());
    // The switch starts at 1.0, so the simulation copies 1.0 to the lamp and it lights without a
    // click on the switch.
    EXPECT_TRUE(PumpUntil([&] { return PrintedPixel(panel, 13, 63) == RGB(0xFF, 0, 0); }, 2000));

    SendMessageW(panel, WM_LBUTTONDOWN, MK_LBUTTON, onSwitch);
    SendMessageW(panel, WM_LBUTTONUP, 0, onSwitch);
    EXPECT_EQ(comps[1].TypeEnvCtrl, 0.0);
    EXPECT_TRUE(PumpUntil([&] { return PrintedPixel(panel, 13, 63) == off; }, 2000));

    // The switch goes back on so that the lamp is lit when the run stops; the dark pixel after the
    // stop then comes from the stop itself, not from a copied 0.0.
    SendMessageW(panel, WM_LBUTTONDOWN, MK_LBUTTON, onSwitch);
    SendMessageW(panel, WM_LBUTTONUP, 0, onSwitch);
    EXPECT_TRUE(PumpUntil([&] { return PrintedPixel(panel, 13, 63) == RGB(0xFF, 0, 0); }, 2000));

    SendMessageW(panel, WM_LBUTTONDOWN, MK_LBUTTON, onButton);
    SendMessageW(panel, WM_LBUTTONUP, 0, onButton);
    EXPECT_FALSE(running.load());
    EXPECT_EQ(PrintedPixel(panel, 13, 63), off);  // a stop puts every LED out
    ASSERT_TRUE(PumpUntil([&] { return host.Lines().size() == 3; }));
    // The handler refers to this test's local variables, so it is removed before they go out of
    // scope.
    host.OnMessage = nullptr;
}

}  // namespace

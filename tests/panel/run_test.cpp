// A run from the panel: the On/Off button, the refresh thread, the live display, closing, help.
#include <windows.h>
#include <oleacc.h>

#include <bit>
#include <cfenv>
#include <chrono>
#include <cmath>
#include <functional>
#include <atomic>
#include <thread>

#include "boundary/exports.h"
#include "boundary/host_messages.h"
#include "hostkit/csv_reader.h"
#include "hostkit/file_bytes.h"
#include "hostkit/picture.h"
#include "platform/controls/dial.h"
#include "platform/controls/led.h"
#include "platform/controls/progress_bar.h"
#include "platform/controls/seven_segment.h"
#include "platform/text/sysutils.h"
#include "panel/segment_codes.h"
#include "run/aids/face_values.h"
#include "run/live_panel.h"
#include "run/recording/panel_recording.h"
#include "tests/panel/panel_fixture.h"

using namespace testhost;
using namespace platform;
using namespace hostkit;

namespace {

using Clock = std::chrono::steady_clock;

// Fixture for tests that start, stop and refresh a run. The tests run on the thread that owns the
// panel's window, so what the refresh thread sends to the panel is handled only when that thread
// fetches messages, mostly inside PumpUntil, PumpFor or ProcessMessages. Between two pumps a test
// can therefore set values and call passes of its own in a known order.
class RunTest : public PanelTest {
protected:
    // The order of the Add calls is the numbering the tests use for comps and ControlOf. One
    // inserted in the middle would shift every number after it, and the total of five is itself
    // checked through TabVisu.
    TFenVarnodelt* OpenSample() {
        Add(KindLed, Visual(0, 0, 0x00FF00));          // 0
        Add(KindSegments, Visual(0, 0, 0x0000FF, 0, 0, true));  // 1
        Add(KindBar, Visual(10, 50));                 // 2
        Add(KindCheckBox, Visual(0, 0));              // 3
        Add(KindDial, Visual(0, 50, 0, 0, 0.5, false, L"V"));  // 4
        return Open();
    }
    void Click(TFenVarnodelt& panel) { panel.AM->Click(); }
    // Counts log lines since host.Messages was last cleared. A normal run leaves three (On, Off,
    // End), so a test waits for 3 after its first run and for 6 after a second one. The End line
    // comes from the ending thread and needs the pump.
    bool WaitForEnd(size_t lines) {
        return PumpUntil([&] { return host.Lines().size() >= lines; }, 3000);
    }
    // One refresh pass, as the refresh thread asks for it; `c` must be in view.
    void Refresh(TFenVarnodelt& panel, TControl* c) {
        std::vector<TControl*> inView;
        panel.ControlsInView(inView);
        // A failed ASSERT leaves only this helper, not the test that called it: the pass is then
        // not sent and the caller's own checks go on against the old display.
        ASSERT_NE(std::find(inView.begin(), inView.end(), c), inView.end());
        // WParam 0 names no particular run, so the pass is accepted whether a run is on or not.
        // Sent from the window's own thread it is a direct call: when it returns, the controls
        // already show their values and the caller can check them without pumping.
        SendMessageW(panel.Handle(), WM_AFF_MES, 0, 0);
    }
    // Component k's LEDs, many more than the panel shows at once, each with received value `v`.
    TFenVarnodelt* OpenLeds(int count, double v) {
        for (int k = 0; k < count; ++k) Add(KindLed, Visual(0, 0, 0x0000FF));
        TFenVarnodelt* panel = Open();
        // Written once the panel is open, so an LED shows the value only after something has read
        // it: a pass, a paint or a picture.
        for (int k = 0; k < count; ++k) comps[k].TypeRecCtrl = v;
        return panel;
    }
    // Scrolls and lets the panel paint what came into view.
    static void ScrollTo(TFenVarnodelt& panel, int position) {
        panel.VertScrollBar().SetPosition(position);
        // Paints at once instead of leaving WM_PAINT to the queue. The paint is what reads the
        // values of stale controls that have just come into view, so without it a check right
        // after the scroll would still see the old state.
        UpdateWindow(panel.Handle());
    }
    static bool MutexFree() {
        bool free = false;
        // A Win32 mutex can be taken again by the thread that owns it, so asking from the test's
        // thread would succeed even if a pass had left it locked there. A second thread gets the
        // true answer. The timeout of 0 only tries, and join makes the result ready before it is
        // returned.
        std::thread([&] {
            if (WaitForSingleObject(MathMutex, 0) == WAIT_OBJECT_0) {
                free = true;
                ReleaseMutex(MathMutex);
            }
        }).join();
        return free;
    }
};

TEST_F(RunTest, StartThenStopSendsTheHostsSequenceAndWritesTheRunState) {
    TFenVarnodelt* panel = OpenSample();
    ASSERT_EQ(ParamIndex, 30);
    // Neither 0 nor 1, so the checks below can pass only if the start and the stop each write the
    // slot.
    params[30] = 7.0;
    // Drops what opening the panel sent, so that the sequence compared below begins with the
    // click.
    host.Messages.clear();

    Click(*panel);
    EXPECT_TRUE(panel->AM->Down());
    EXPECT_EQ(panel->AM->Caption(), L"On");
    EXPECT_EQ(panel->AM->Color(), clLime);
    EXPECT_EQ(RunState, 1);
    EXPECT_EQ(params[30], 1.0);
    HostArray<double> copy(5);
    // The second argument is the index to write in the host's array: with the run on, the run
    // state of 1.0 turns up in copy[4].
    varnodelt::CopyParam(copy.Ref(), 4);
    EXPECT_EQ(copy[4], 1.0);
    PumpFor(100);

    Click(*panel);
    EXPECT_FALSE(panel->AM->Down());
    EXPECT_EQ(panel->AM->Caption(), L"Off");
    EXPECT_EQ(panel->AM->Color(), clBlack);
    EXPECT_EQ(RunState, 0);
    EXPECT_EQ(params[30], 0.0);
    // The stop's own line is sent inside the click, but the End line follows only when the refresh
    // thread has ended, so the messages cannot be compared before this wait.
    ASSERT_TRUE(WaitForEnd(3));
    const std::wstring date = ShortDateText();

    std::vector<UINT> numbers;
    for (const auto& m : host.Messages) numbers.push_back(m.Msg);
    // Three groups: start, stop and end. The first two open with WM_HOST_RUN, whose WParam is 1
    // for the start and 0 for the stop. The end group has no WM_HOST_RUN, because the host learned
    // of the stop in the second group.
    const std::vector<UINT> expected = {WM_HOST_RUN, WM_HOST_BUFFER, WM_HOST_LOG, WM_HOST_DONE,
                                        WM_HOST_RUN, WM_HOST_BUFFER, WM_HOST_LOG, WM_HOST_DONE,
                                        WM_HOST_BUFFER, WM_HOST_LOG, WM_HOST_DONE};
    EXPECT_EQ(numbers, expected) << Describe(host.Messages);
    EXPECT_EQ(host.Messages[0].WParam, 1u);
    EXPECT_EQ(host.Messages[4].WParam, 0u);
    const auto lines = host.LinesWithKinds();
    EXPECT_EQ(lines[0], std::make_pair(std::wstring(L"0101;Varnodelt.dll;On"), LPARAM{3}));
    EXPECT_EQ(lines[1], std::make_pair(std::wstring(L"0101;Varnodelt.dll;Off"), LPARAM{3}));
    EXPECT_EQ(lines[2].second, 0);
    // The time of day after this head cannot be foretold, so the test compares the head and then
    // only asks that something follows it.
    const std::wstring head = L"0101;Varnodelt.dll;End " + date + L" at time ";
    EXPECT_EQ(lines[2].first.substr(0, head.size()), head);
    EXPECT_GT(lines[2].first.size(), head.size());
    EXPECT_TRUE(host.BuffersSound());
    EXPECT_EQ(LiveRefreshThreads.load(), 0);
}

// A host whose stop handler waits for its simulation while it lets sent messages in (as a
// Pascal TThread.WaitFor does), and one that starts the next run from inside that handler: the
// stop line is still the first, each end line follows its run's stop line, the next run's
// lines come after them, and the restart is not lost.
TEST_F(RunTest, TheStopLineComesBeforeTheEndLineWhateverTheHostsStopHandlerDoes) {
    // What the host's stop handler waits for: a thread of its own that knows nothing of the panel,
    // or the end of the panel's refresh thread, which would never come if that thread in turn
    // needed the handler to return first.
    enum class Wait { OwnThread, PanelsThreadEnded };
    // When the handler clicks the button again, if at all. Either way the click is nested inside
    // the stop click that is still being handled.
    enum class Restart { No, BeforeTheWait, AfterTheWait };
    struct Case {
        const char* name;
        Wait wait;
        Restart restart;
    };
    const Case cases[] = {
        {"waits for its own thread", Wait::OwnThread, Restart::No},
        {"waits until the panel's thread has ended", Wait::PanelsThreadEnded, Restart::No},
        {"starts again, then waits", Wait::PanelsThreadEnded, Restart::BeforeTheWait},
        {"waits, then starts again", Wait::PanelsThreadEnded, Restart::AfterTheWait},
        {"waits for its own thread, then starts again", Wait::OwnThread, Restart::AfterTheWait},
    };
    TFenVarnodelt* panel = OpenSample();
    using Line = std::pair<std::wstring, LPARAM>;
    const Line on{L"0101;Varnodelt.dll;On", 3}, off{L"0101;Varnodelt.dll;Off", 3};
    // The end line's date and time vary: its head and kind stand for it.
    const auto shape = [](std::vector<Line> lines) {
        for (auto& l : lines)
            if (l.first.rfind(L"0101;Varnodelt.dll;End ", 0) == 0) l.first = L"end";
        return lines;
    };
    const Line end{L"end", 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one panel. The thread of the case before must be gone before the
        // messages are cleared, or its late End line could land among this case's lines.
        ASSERT_TRUE(PumpUntil([] { return LiveRefreshThreads.load() == 0; }));
        host.Messages.clear();
        // Lets the handler act once per case. The tidy-up stop of a restarted run sends the same
        // message, and without the flag it would wait and restart once more, leaving a run on for
        // the next case.
        bool armed = true;
        bool waited = false;
        host.OnMessage = [&](const Received& r) {
            // A nested start also sends WM_HOST_RUN, but with WParam 1, so it passes through here
            // without setting the handler off again.
            if (r.Msg != WM_HOST_RUN || r.WParam != 0 || !armed) return;
            armed = false;
            if (c.restart == Restart::BeforeTheWait) Click(*panel);
            if (c.wait == Wait::OwnThread) {
                // Sleeps 200 ms, many times the refresh thread's 20 ms wait, so the panel's thread
                // has time to end and report while the stop is still being handled. That is the
                // moment at which an End line could slip in front of the Off line.
                HANDLE simulation = CreateThread(nullptr, 0, [](LPVOID) -> DWORD { Sleep(200); return 0; }, nullptr, 0, nullptr);
                waited = WaitLettingSentIn([&] { return WaitForSingleObject(simulation, 0) == WAIT_OBJECT_0; }, 3000);
                CloseHandle(simulation);
            } else {
                // In the case that restarts before the wait, this count can reach 0 only if the
                // nested start holds its new thread back until the old run is over. Were it
                // launched at once, the wait would run out and `waited` stay false.
                waited = WaitLettingSentIn([] { return LiveRefreshThreads.load() == 0; }, 3000);
            }
            if (c.restart == Restart::AfterTheWait) Click(*panel);
        };
        Click(*panel);
        PumpFor(60);
        // The handler runs inside this click, so by the time it returns the wait, and any nested
        // restart, are over.
        Click(*panel);
        EXPECT_TRUE(waited);
        if (c.restart == Restart::No) {
            ASSERT_TRUE(WaitForEnd(3));
            EXPECT_EQ(shape(host.LinesWithKinds()), (std::vector<Line>{on, off, end})) << Describe(host.Messages);
            EXPECT_FALSE(panel->AM->Down());
            EXPECT_EQ(RunState, 0);
            continue;
        }
        // Compared without another pump: off, end and the next run's on are all there, in that
        // order, when the stop click returns.
        EXPECT_EQ(shape(host.LinesWithKinds()), (std::vector<Line>{on, off, end, on})) << Describe(host.Messages);
        EXPECT_TRUE(panel->AM->Down());
        EXPECT_EQ(panel->AM->Caption(), L"On");
        EXPECT_EQ(RunState, 1);
        EXPECT_EQ(params[30], 1.0);
        EXPECT_EQ(LiveRefreshThreads.load(), 1);
        PumpFor(60);
        // Stops the run that the handler started. The handler is no longer armed, so this is a
        // plain stop and brings the total to six lines.
        Click(*panel);
        ASSERT_TRUE(WaitForEnd(6));
        EXPECT_EQ(shape(host.LinesWithKinds()), (std::vector<Line>{on, off, end, on, off, end}));
        EXPECT_FALSE(panel->AM->Down());
    }
    // The handler refers to locals of the loop body, so it must not stay installed once the loop
    // is left.
    host.OnMessage = nullptr;
    EXPECT_TRUE(host.BuffersSound());
}

TEST_F(RunTest, TheLinesSpeakTheHostsLanguage) {
    // Changes the wording of the End line only: "End ... at time" becomes "Fin ... a", while the
    // button's caption and the On and Off lines keep their words.
    host.Language = 12;
    TFenVarnodelt* panel = OpenSample();
    host.Messages.clear();
    Click(*panel);
    EXPECT_EQ(panel->AM->Caption(), L"On");
    Click(*panel);
    ASSERT_TRUE(WaitForEnd(3));
    const auto lines = host.Lines();
    EXPECT_EQ(lines[1], L"0101;Varnodelt.dll;Off");
    const std::wstring head = L"0101;Varnodelt.dll;Fin " + ShortDateText() + L" a ";
    EXPECT_EQ(lines[2].substr(0, head.size()), head);
}

TEST_F(RunTest, CloseIsRefusedWhileRunningAndFreesThePanelAfterwards) {
    TFenVarnodelt* panel = OpenSample();
    Click(*panel);
    panel->Close();
    // Gives a close that would be carried out by a later message time to take effect, so that the
    // checks below prove a refusal and not just a delay.
    PumpFor(50);
    ASSERT_EQ(FenVarnodelt, panel);
    EXPECT_TRUE(panel->Visible());
    EXPECT_EQ(TabVisu.Length(), 5);
    Click(*panel);
    // Accepted as soon as the run is stopped, even if its thread is still ending. The panel goes
    // away in a later message, which is why the next line pumps until the global pointer is null.
    panel->Close();
    ASSERT_TRUE(PumpUntil([] { return FenVarnodelt == nullptr; }));
    EXPECT_EQ(TabVisu.Length(), 0);
    // The thread of the stopped run ends without a panel to tell.
    EXPECT_TRUE(PumpUntil([] { return LiveRefreshThreads.load() == 0; }));
}

TEST_F(RunTest, APanelDeletedDuringARunEndsItsThreadAndSendsItsEndLine) {
    TFenVarnodelt* panel = OpenSample();
    host.Messages.clear();
    Click(*panel);
    ASSERT_EQ(LiveRefreshThreads.load(), 1);
    // Deletes the panel directly, without a stop click or a Close. The destructor must clear the
    // global pointer and see that the thread ends.
    delete panel;
    EXPECT_EQ(FenVarnodelt, nullptr);
    EXPECT_TRUE(PumpUntil([] { return LiveRefreshThreads.load() == 0; }));
    const auto lines = host.Lines();
    // On and End only: the Off line belongs to the stop click, which did not happen here.
    ASSERT_EQ(lines.size(), 2u);
    // The head is 23 characters long: 5 for "0101;", 14 for "Varnodelt.dll;" and 4 for "End " with
    // its space.
    EXPECT_EQ(lines[1].substr(0, 23), L"0101;Varnodelt.dll;End ");
}

TEST_F(RunTest, StopSwitchesLedsAndDisplaysOffAndKeepsTheBars) {
    TFenVarnodelt* panel = OpenSample();
    comps[0].TypeRecCtrl = 1.0;
    // A display's value carries its segment code as the raw bits of the double, not as a number.
    // 0xBF is 0xB7, the code of digit 0, with bit 8 added for the decimal point, so the digit
    // reads "0" and the separator.
    comps[1].TypeRecCtrl = std::bit_cast<double>(uint64_t{0xBF});
    comps[2].TypeRecCtrl = 33.0;
    Click(*panel);
    auto* led = ControlOf<TLed>(*panel, 0);
    auto* display = ControlOf<TSegmentDisplay>(*panel, 1);
    auto* bar = ControlOf<TBarGraph>(*panel, 2);
    // The display needs no wait of its own: it is in view with the LED and the bar, and one pass
    // reads them all.
    ASSERT_TRUE(PumpUntil([&] { return led->Status() && bar->Position() == 33; }));
    EXPECT_EQ(display->Digits()[0]->Text(), std::wstring(L"0") + DecimalSeparator());
    Click(*panel);
    // Checked with no pump after the click, so the stop itself must switch the lights off. The
    // received values are still those of the run.
    EXPECT_FALSE(led->Status());
    EXPECT_FALSE(panel->LedFoncTrl->Status());
    EXPECT_EQ(display->Digits()[0]->Text(), L"");
    EXPECT_EQ(bar->Position(), 33);
    ASSERT_TRUE(WaitForEnd(3));
    // Checked again once the thread has ended: comps[0] is still 1.0, so a late pass that was
    // wrongly accepted would have lit the LED again.
    EXPECT_FALSE(led->Status());
}

TEST_F(RunTest, HelpGoesToTheHostOnlyForAUsableRow) {
    TFenVarnodelt* panel = OpenSample();
    std::vector<int> platformHelp;
    Application.OnHelp = [&](int context) { platformHelp.push_back(context); };
    for (int32_t row : {-1, 0, 3}) {
        OwnRow = row;
        host.Messages.clear();
        bool callHelp = true;
        const bool result = panel->FormHelp(HELP_CONTEXT, 15, callHelp);
        // For rows -1 and 0 FormHelp returns true and leaves callHelp true, so the platform goes
        // on with its own help. For row 3 both turn false and the host gets one message carrying
        // the row.
        EXPECT_EQ(result, row < 1) << row;
        EXPECT_EQ(callHelp, row < 1) << row;
        if (row >= 1) {
            ASSERT_EQ(host.Messages.size(), 1u);
            EXPECT_EQ(host.Messages[0], (Received{WM_HOST_HELP, 0, 3, L""}));
        } else {
            EXPECT_TRUE(host.Messages.empty());
        }
    }
    // F1 on the panel: the platform's own help with the panel's context, or the host's.
    OwnRow = 0;
    SendMessageW(panel->Handle(), WM_KEYDOWN, VK_F1, 0);
    // Exactly one entry, although FormHelp was called directly three times above: only the key
    // press goes on to the application's OnHelp, with context 15.
    EXPECT_EQ(platformHelp, std::vector<int>{15});
    OwnRow = 3;
    host.Messages.clear();
    SendMessageW(panel->Handle(), WM_KEYDOWN, VK_F1, 0);
    EXPECT_EQ(platformHelp.size(), 1u);
    EXPECT_EQ(host.Messages.size(), 1u);
}

TEST_F(RunTest, AnLedShowsWhetherItsReceivedValueIsZero) {
    TFenVarnodelt* panel = OpenSample();
    auto* led = ControlOf<TLed>(*panel, 0);
    struct Case {
        double received;
        // The test is a plain comparison with zero, with no tolerance: 1e-300 lights the LED and
        // so does NaN, which is unequal to everything, while -0.0 equals 0.0 and does not.
        bool lit;
    } cases[] = {{0.0, false}, {1.0, true}, {-0.0, false}, {std::nan(""), true}, {1e-300, true}, {0.0, false}};
    for (const auto& c : cases) {
        comps[0].TypeRecCtrl = c.received;
        Refresh(*panel, led);
        EXPECT_EQ(led->Status(), c.lit) << c.received;
    }
}

TEST_F(RunTest, ADisplayShowsTheDigitOfItsSegmentCode) {
    TFenVarnodelt* panel = OpenSample();
    auto* display = ControlOf<TSegmentDisplay>(*panel, 1);
    const std::wstring sep(1, DecimalSeparator());
    struct Case {
        uint64_t code;
        std::wstring text;
    } cases[] = {{0xB7, L"0"}, {0xBF, L"0" + sep}, {0x73, L""}, {0x7B, sep}, {0x75, L"2"}, {0xC7, L"9"},
                 {std::bit_cast<uint64_t>(6.0), L""}, {0x1000000000000006, L""}};
    for (const auto& c : cases) {
        comps[1].TypeRecCtrl = std::bit_cast<double>(c.code);
        Refresh(*panel, display);
        EXPECT_EQ(display->Digits()[0]->Text(), c.text) << std::hex << c.code;
    }
}

TEST_F(RunTest, SegToDigitSearchesTheTableAndSplitsOffThePoint) {
    for (int d = 0; d < 10; ++d) {
        // Starts as true so that the first check proves SegToDigit clears the flag for a code
        // without a point, rather than leaving it as it was.
        bool dp = true;
        EXPECT_EQ(SegToDigit(SegDigits[d].Code, dp), std::wstring(1, L'0' + d));
        EXPECT_FALSE(dp);
        EXPECT_EQ(SegToDigit(SegDigits[d].Code | 8, dp), std::wstring(1, L'0' + d));
        EXPECT_TRUE(dp);
    }
}

TEST_F(RunTest, ABarFollowsItsReceivedValueAndShowsErrorAtOrBelowItsThreshold) {
    struct Case {
        double min, received;
        TProgressBarState state;
        int position;
    } cases[] = {
        {0, 10, pbsNormal, 10},     {0.5, 10, pbsNormal, 10},  {10, 10, pbsError, 10},
        {10, 10.5, pbsNormal, 10},  {10, 11.5, pbsNormal, 12}, {10, 5, pbsError, 5},
        {10, 150, pbsNormal, 100},  {1.5, 1, pbsError, 1},
    };
    for (const auto& c : cases) Add(KindBar, Visual(c.min, 50));
    TFenVarnodelt* panel = Open();
    for (size_t k = 0; k < std::size(cases); ++k) {
        auto* bar = ControlOf<TBarGraph>(*panel, static_cast<int>(k));
        comps[k].TypeRecCtrl = cases[k].received;
        Refresh(*panel, bar);
        EXPECT_EQ(bar->State(), cases[k].state) << k;
        EXPECT_EQ(bar->Position(), cases[k].position) << k;
    }
}

TEST_F(RunTest, APassesReadsGiveExtremesSinceTheStartAndABarsPeakWhichTheNextStartClears) {
    auto* panel = static_cast<varnodelt::TLivePanel*>(OpenSample());
    auto* bar = ControlOf<TBarGraph>(*panel, 2);
    Click(*panel);
    const struct {
        double led, bar;
        uint64_t code;
    } passes[] = {{0.5, 30, 0x06}, {2, 70, 0xC7}, {-1, 40, 0x73}};  // 1, 9, then a code of no digit
    for (const auto& p : passes) {
        comps[0].TypeRecCtrl = p.led;
        comps[1].TypeRecCtrl = std::bit_cast<double>(p.code);
        comps[2].TypeRecCtrl = p.bar;
        Refresh(*panel, bar);
    }
    // The bar follows the last value, 40, while its peak mark stays at the highest one, 70.
    EXPECT_EQ(bar->Position(), 40);
    ASSERT_TRUE(bar->HasPeak());
    EXPECT_EQ(bar->Peak(), 70);
    const struct {
        int k;
        double min, max;
    } extremes[] = {{0, -1, 2}, {1, 1, 9}, {2, 30, 70}};
    for (const auto& e : extremes) {
        const varnodelt::TExtremes* got = panel->History().Extremes(e.k);
        ASSERT_NE(got, nullptr) << e.k;
        EXPECT_EQ(got->Min, e.min) << e.k;
        EXPECT_EQ(got->Max, e.max) << e.k;
        EXPECT_GE(got->Reads, 3u) << e.k;  // the run's own passes read too
    }
    // Accessibility clients read the same in the bar's description.
    {
        IAccessible* client = nullptr;
        // Gets the interface the way a screen reader would, through the window, so the text is
        // checked as a client receives it. The pointer is a counted reference and is released
        // below.
        ASSERT_EQ(AccessibleObjectFromWindow(panel->Handle(), OBJID_CLIENT, __uuidof(IAccessible),
                                             reinterpret_cast<void**>(&client)),
                  S_OK);
        long n = 0;
        client->get_accChildCount(&n);
        std::wstring description;
        // Child ids begin at 1, since 0 stands for the window itself. The walk finds the bar by
        // its role, and the sample has only one component of that kind.
        for (long id = 1; id <= n; ++id) {
            VARIANT child{};
            child.vt = VT_I4;
            child.lVal = id;
            VARIANT role{};
            if (client->get_accRole(child, &role) != S_OK || role.lVal != ROLE_SYSTEM_PROGRESSBAR) continue;
            BSTR text = nullptr;
            if (client->get_accDescription(child, &text) == S_OK && text) description = text;
            // Freed on every turn, found or not: the callee hands the string over to its caller,
            // and SysFreeString accepts null.
            SysFreeString(text);
        }
        client->Release();
        EXPECT_EQ(description.rfind(L"min: 30, max: 70, watched since ", 0), 0u) << description;
    }
    // The switch and the dial are no pass's to read: nothing is invented for them until they send.
    EXPECT_EQ(panel->History().Extremes(3), nullptr);
    EXPECT_EQ(panel->History().Extremes(4), nullptr);
    auto* dial = ControlOf<TDial>(*panel, 4);
    // A dial's extremes are made of the values it sends during the run. After 20 and then 10 they
    // are 10 and 20, and the position it had before the first of them is not counted.
    ASSERT_TRUE(panel->SetDialValue(*dial, 20));
    ASSERT_TRUE(panel->SetDialValue(*dial, 10));
    const varnodelt::TExtremes* sent = panel->History().Extremes(4);
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(sent->Min, 10);
    EXPECT_EQ(sent->Max, 20);
    Click(*panel);
    ASSERT_TRUE(WaitForEnd(3));
    // Through the stop the peak stays; the next start clears it and the extremes.
    EXPECT_TRUE(bar->HasPeak());
    // This click starts the second run. The peak and the extremes are gone when it returns, before
    // any pass of the new run has been handled.
    Click(*panel);
    EXPECT_FALSE(bar->HasPeak());
    EXPECT_EQ(panel->History().Extremes(2), nullptr);
    comps[2].TypeRecCtrl = 20;
    Refresh(*panel, bar);
    EXPECT_EQ(bar->Peak(), 20);
    Click(*panel);
    ASSERT_TRUE(WaitForEnd(6));
}

TEST_F(RunTest, ABarsThresholdAndPositionDoNotFollowTheCallersRoundingMode) {
    struct Case {
        double min, received;
        TProgressBarState state;
        int position;
    } cases[] = {
        {0.5, 0.25, pbsNormal, 0},  // the threshold rounds to 0, upward it would be 1
        {0.7, 0.25, pbsError, 0},   // the threshold rounds to 1, downward it would be 0
        {0, 2.5, pbsNormal, 2},     {0, 3.5, pbsNormal, 4}, {0, 10.5, pbsNormal, 10},
    };
    for (const auto& c : cases) Add(KindBar, Visual(c.min, 50));
    TFenVarnodelt* panel = Open();
    for (int mode : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO, FE_TONEAREST}) {
        for (size_t k = 0; k < std::size(cases); ++k) {
            comps[k].TypeRecCtrl = cases[k].received;
            // Moves every bar away from its expected position, so that each mode has to set it
            // anew. Otherwise a result left by the mode before would hide a handler that did
            // nothing.
            ControlOf<TBarGraph>(*panel, static_cast<int>(k))->SetPosition(50);
        }
        // Called directly: the handler meets the mode as the calling thread left it.
        TMessage m{WM_AFF_MES, 0, 0, 0};
        const int saved = std::fegetround();
        // The mode is changed around the one call only. The platform calls and comparisons in the
        // test itself run in the mode that was saved.
        std::fesetround(mode);
        panel->WMAffMesTd(m);
        std::fesetround(saved);
        for (size_t k = 0; k < std::size(cases); ++k) {
            auto* bar = ControlOf<TBarGraph>(*panel, static_cast<int>(k));
            EXPECT_EQ(bar->State(), cases[k].state) << "mode " << mode << ", case " << k;
            EXPECT_EQ(bar->Position(), cases[k].position) << "mode " << mode << ", case " << k;
        }
    }
}

TEST_F(RunTest, AReceivedValueOutsideThirtyTwoBitsEndsThatControlsRefreshOnly) {
    Add(KindBar, Visual(10, 50));
    Add(KindLed, Visual(0, 0));
    TFenVarnodelt* panel = Open();
    auto* bar = ControlOf<TBarGraph>(*panel, 0);
    auto* led = ControlOf<TLed>(*panel, 1);
    comps[0].TypeRecCtrl = 5;  // error state, position 5
    Refresh(*panel, bar);
    ASSERT_EQ(bar->State(), pbsError);
    // NaN and infinity have no integer value, and 3e9 is above 2147483647, the largest signed
    // 32-bit number. Each stops the bar's own update, so its position stays at the 5 set above.
    for (double bad : {std::nan(""), double(INFINITY), 3e9}) {
        comps[0].TypeRecCtrl = bad;
        // Flips the LED's value on each turn. The LED comes after the bar, so a changed LED proves
        // that the pass went on past the bar whose value it could not use.
        comps[1].TypeRecCtrl = !led->Status();
        const bool lit = !led->Status();
        Refresh(*panel, bar);
        EXPECT_EQ(bar->Position(), 5);
        // A pass that left its loop early on the bad value without releasing the mutex would block
        // the simulation, and this is where it would show.
        EXPECT_TRUE(MutexFree());
        EXPECT_EQ(led->Status(), lit) << "the pass goes on after " << bad;
    }
    EXPECT_EQ(bar->State(), pbsNormal);  // set before the position was found out of range
}

TEST_F(RunTest, TheRunLedAndTheButtonAreNotRefreshedFromComponentZero) {
    TFenVarnodelt* panel = OpenSample();
    comps[0].TypeRecCtrl = 1.0;
    const std::wstring caption = panel->AM->Caption();
    SendMessageW(panel->Handle(), WM_AFF_MES, 0, 0);
    EXPECT_TRUE(ControlOf<TLed>(*panel, 0)->Status());
    EXPECT_FALSE(panel->LedFoncTrl->Status());
    EXPECT_EQ(panel->AM->Caption(), caption);
    // The run LED answers to this message of its own. The passes before and after leave it alone,
    // whether component 0 is lit or not.
    SendMessageW(panel->Handle(), WM_AFF_LED, 0, 0);
    EXPECT_TRUE(panel->LedFoncTrl->Status());
    SendMessageW(panel->Handle(), WM_AFF_MES, 0, 0);
    EXPECT_TRUE(panel->LedFoncTrl->Status());
    comps[0].TypeRecCtrl = 0.0;
    SendMessageW(panel->Handle(), WM_AFF_MES, 0, 0);
    EXPECT_TRUE(panel->LedFoncTrl->Status());
    // A pass of a run that is not on, or beyond 32 bits, does nothing and leaves the lock free.
    comps[0].TypeRecCtrl = 1.0;
    SendMessageW(panel->Handle(), WM_AFF_MES, 999, 0);
    // The low 32 bits of this value are all 0. A handler that cut the number down to 32 bits would
    // take it for run 0, which is accepted, and light the LED.
    SendMessageW(panel->Handle(), WM_AFF_MES, WPARAM{1} << 40, 0);
    EXPECT_FALSE(ControlOf<TLed>(*panel, 0)->Status());
    EXPECT_TRUE(MutexFree());
}

TEST_F(RunTest, AnAbandonedMutexCountsAsFailedAndIsReleased) {
    TFenVarnodelt* panel = OpenSample();
    auto* led = ControlOf<TLed>(*panel, 0);
    // When a thread ends while it owns a mutex, the next wait returns WAIT_ABANDONED and still
    // takes ownership. The pass must skip its reading, as the values may be half written, and yet
    // release the mutex, or later waits of other threads would hang.
    std::thread([] { WaitForSingleObject(MathMutex, INFINITE); }).join();  // ends holding it
    comps[0].TypeRecCtrl = 1.0;
    Refresh(*panel, led);
    EXPECT_FALSE(led->Status());
    EXPECT_TRUE(MutexFree());
    // The abandoned state is reported only once, so the next pass gets the mutex normally and
    // reads the value.
    Refresh(*panel, led);
    EXPECT_TRUE(led->Status());
}

TEST_F(RunTest, AStartWithTheParameterSlotOutsideTheArrayStartsNoThread) {
    TFenVarnodelt* panel = OpenSample();
    // The array now ends at index 9, so there is no slot at 30 to hold the run state. The start
    // still sets RunState and logs its On line, but creates no thread, and so the run LED stays
    // dark.
    params.Replace(10);  // ParamIndex 30 is now outside
    host.Messages.clear();
    Click(*panel);
    EXPECT_EQ(RunState, 1);
    EXPECT_FALSE(panel->LedFoncTrl->Status());
    EXPECT_EQ(RefreshThread.load(), nullptr);
    EXPECT_EQ(LiveRefreshThreads.load(), 0);
    EXPECT_EQ(host.Lines(), std::vector<std::wstring>{L"0101;Varnodelt.dll;On"});
    Click(*panel);
    EXPECT_EQ(RunState, 0);
    EXPECT_EQ(panel->AM->Caption(), L"Off");
    // Only On and Off: the End line is the thread's to bring about, and there was none.
    EXPECT_EQ(host.Lines().size(), 2u);
}

TEST_F(RunTest, TheRefreshThreadPacesItsPassesAndCycles) {
    TFenVarnodelt* panel = OpenSample();
    std::vector<Clock::time_point> leds, zeros;
    std::vector<size_t> passesBeforeLed;
    const auto started = Clock::now();
    // Both handlers note the time and then call the panel's own, so the run behaves as usual while
    // it is measured.
    panel->SetMessageHandler(WM_AFF_LED, [&](TMessage& m) {
        leds.push_back(Clock::now());
        // The number of passes seen so far. The difference between two neighbouring entries is the
        // number of passes in one cycle.
        passesBeforeLed.push_back(zeros.size());
        panel->WMAffMesTdLed(m);
    });
    panel->SetMessageHandler(WM_AFF_MES, [&](TMessage& m) {
        zeros.push_back(Clock::now());
        panel->WMAffMesTd(m);
    });
    Click(*panel);
    ASSERT_TRUE(PumpUntil([&] { return leds.size() >= 3; }, 5000));
    Click(*panel);
    ASSERT_TRUE(WaitForEnd(3));
    using ms = std::chrono::duration<double, std::milli>;
    // The first LED message precedes the first pass and its 20 ms wait, so it arrives almost at
    // once.
    EXPECT_LT(ms(leds[0] - started).count(), 20.0);
    EXPECT_LT(leds[0], zeros[0]);
    // One message per pass, whatever the number of controls.
    for (size_t k = 1; k < leds.size(); ++k) EXPECT_EQ(passesBeforeLed[k] - passesBeforeLed[k - 1], 51u) << k;
    // 51 passes with a wait of at least 20 ms each make 51 * 20 = 1020 ms, the least a cycle can
    // take.
    for (size_t k = 1; k < leds.size(); ++k) EXPECT_GE(ms(leds[k] - leds[k - 1]).count(), 1020.0);
    // From entry 0 to entry 50 there are 50 periods, hence the division by 50. Three LED messages
    // guarantee two full cycles, so at least 102 entries exist.
    const double pass = ms(zeros[50] - zeros[0]).count() / 50;
    std::cout << "pass period with " << PanelControlCount << " controls: " << pass << " ms\n";
    EXPECT_GT(pass, 19.0);
    EXPECT_LT(pass, 45.0);  // loose: the cross-thread sends cost more on a loaded machine
}

TEST_F(RunTest, APassRefreshesWhatIsInViewAndTheRestWhenItIsShown) {
    TFenVarnodelt* panel = OpenLeds(200, 1.0);
    auto led = [&](int k) { return ControlOf<TLed>(*panel, k); };
    Click(*panel);
    ASSERT_TRUE(PumpUntil([&] { return led(0)->Status(); }));
    // LED 199 has the same value as LED 0, but no pass has read it because it is far out of view.
    // It is marked stale, and whatever draws it next must read it first.
    EXPECT_FALSE(led(199)->Status());
    EXPECT_TRUE(led(199)->Stale());
    const int bottom = panel->VertScrollBar().Range();

    // Scrolled into view: painted with its current value.
    ScrollTo(*panel, bottom);
    EXPECT_TRUE(led(199)->Status());
    // Pictures read what they draw first, in view or not.
    const TPicture middle = CaptureControl(*led(100));
    EXPECT_TRUE(led(100)->Status());
    EXPECT_EQ(middle.Pixel(8, 8), 0x0000FFu);
    // Sets the position without painting, so that LED 150 has not been read when the picture is
    // taken: CaptureForm has to bring it up to date itself.
    panel->VertScrollBar().SetPosition(led(150)->Top());
    const TPicture client = CaptureForm(*panel);
    EXPECT_TRUE(led(150)->Status());
    EXPECT_EQ(client.Pixel(led(150)->Left() + 8, 8), 0x0000FFu);

    // A value that changes while its control is out of view shows once it is back in view.
    ScrollTo(*panel, bottom);
    comps[0].TypeRecCtrl = 0.0;
    // Long enough for several passes. LED 0 keeps its old light through all of them, which shows
    // that they leave alone what is out of view.
    PumpFor(100);
    EXPECT_TRUE(led(0)->Status());
    ScrollTo(*panel, 0);
    EXPECT_FALSE(led(0)->Status());
    Click(*panel);
    ASSERT_TRUE(WaitForEnd(3));
}

// A pass shows nothing anew where a control already shows its value: whatever happens between
// passes (values written, scrolls, stops and starts, paints of stale controls, a change of the
// view), after each pass every control in view shows its component's value, face and peak.
TEST_F(RunTest, AfterEveryPassTheControlsInViewShowTheirValuesWhateverCameBetween) {
    constexpr int kCount = 60;  // LEDs and bars by turns, far more than a screenful
    for (int k = 0; k < kCount; ++k) Add(k % 2 ? KindBar : KindLed, k % 2 ? Visual(0, 100) : Visual(0, 0, 0x0000FF));
    auto* panel = static_cast<varnodelt::TLivePanel*>(Open());
    for (int k = 0; k < kCount; ++k) comps[k].TypeRecCtrl = 0;
    // A fixed start value gives the same steps on every run, so a failure reported with its step
    // number can be repeated.
    uint32_t seed = 12345;
    auto next = [&](uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        // Drops the low 8 bits, because in a generator that wraps at a power of two the lowest
        // bits repeat after very few draws.
        return (seed >> 8) % n;
    };
    int passesChecked = 0, controlsChecked = 0;
    // The ASSERTs in this lambda leave only the lambda, which is why the loop asks HasFatalFailure
    // after calling it.
    const auto check = [&](int step) {
        std::vector<TControl*> inView;
        panel->ControlsInView(inView);
        for (TControl* c : inView) {
            const intptr_t k = c->Tag();
            // Passes over controls that show no component's value. The run LED needs its own test,
            // as it is a TLed too and would otherwise be compared with a component.
            if (k < 0 || k >= kCount || c == panel->LedFoncTrl) continue;
            const double v = comps[k].TypeRecCtrl;
            if (auto* led = dynamic_cast<TLed*>(c)) {
                ASSERT_EQ(led->Status(), v != 0) << "step " << step << ", LED " << k;
            } else if (auto* bar = dynamic_cast<TBarGraph*>(c)) {
                ASSERT_EQ(bar->Position(), std::lround(v)) << "step " << step << ", bar " << k;
                // The text can change while the bar stands still: 60 and 60.25 both give position
                // 60. A pass that decided by the position alone that nothing was new would leave
                // an old text here.
                ASSERT_EQ(panel->Face().AccessValue(*bar), panel->Face().ComponentText(k, v)) << "step " << step;
                // Extremes and peaks are required only while a run is on, because a stopped panel
                // may not have collected any yet.
                if (panel->AM->Down()) {
                    const varnodelt::TExtremes* e = panel->History().Extremes(static_cast<uint32_t>(k));
                    ASSERT_NE(e, nullptr) << "step " << step << ", bar " << k;
                    ASSERT_TRUE(bar->HasPeak()) << "step " << step << ", bar " << k;
                    ASSERT_EQ(bar->Peak(), std::lround(e->Max)) << "step " << step << ", bar " << k;
                }
            } else {
                continue;
            }
            ++controlsChecked;
        }
        ++passesChecked;
    };
    Click(*panel);
    for (int step = 0; step < 600; ++step) {
        switch (next(10)) {
            case 0: case 1: case 2: {  // a value written, often one a pass showed before
                const auto k = static_cast<int>(next(kCount));
                // Bars get 0, 20, 40, 60, 80 or 100, half the time with 0.25 added, and LEDs get 0
                // or 1. So few values make repeats frequent, and none lies halfway between two
                // integers, so std::lround above agrees with the bar's own rounding.
                comps[k].TypeRecCtrl = k % 2 ? next(6) * 20 + (next(2) ? 0.25 : 0) : next(2);
                break;
            }
            case 3: case 4: case 5:
                SendMessageW(panel->Handle(), WM_AFF_MES, 0, 0);
                check(step);
                if (HasFatalFailure()) return;
                break;
            case 6:
                // One of four places: the top, a third, two thirds or the end of the range.
                ScrollTo(*panel, static_cast<int>(next(4)) * panel->VertScrollBar().Range() / 3);
                break;
            case 7:  // a stop, or a start, which marks every control stale
                Click(*panel);
                PumpFor(30);
                break;
            case 8: {
                const int digits[] = {3, 4, 6, 0};
                // The draws in the braces are evaluated from left to right, so the sequence of
                // random numbers does not depend on the compiler.
                panel->ApplyView({digits[next(4)], next(3) != 0});
                break;
            }
            case 9:
                RedrawWindow(panel->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
                break;
        }
    }
    // Guards against a test that checks nothing. Three of the ten cases run a pass, so 600 steps
    // should give about 180 of them.
    EXPECT_GT(passesChecked, 100);
    EXPECT_GT(controlsChecked, 1000);
    if (panel->AM->Down()) Click(*panel);
    PumpFor(100);
}

TEST_F(RunTest, AfterAStopAControlOutOfViewShowsOffWhenItComesIntoView) {
    TFenVarnodelt* panel = OpenLeds(200, 1.0);
    auto* last = ControlOf<TLed>(*panel, 199);
    Click(*panel);
    ASSERT_TRUE(PumpUntil([&] { return ControlOf<TLed>(*panel, 0)->Status(); }));
    Click(*panel);
    // Component 199 still has a received value of 1.0 and was never read during the run. Painting
    // it now must show the off state the stop gives every LED, not that leftover value.
    ScrollTo(*panel, panel->VertScrollBar().Range());
    EXPECT_FALSE(last->Status());
    EXPECT_NE(CaptureControl(*last).Pixel(8, 8), 0x0000FFu);
    ASSERT_TRUE(WaitForEnd(3));
}

TEST_F(RunTest, APassReadsItsControlsUnderOneHoldAndMessagesWaitUntilItEnds) {
    TFenVarnodelt* panel = OpenLeds(3, 1.0);
    std::vector<TLed*> leds;
    for (int k = 0; k < 3; ++k) leds.push_back(ControlOf<TLed>(*panel, k));
    constexpr UINT kProbe = WM_APP + 7;
    struct Seen {
        bool first, last, lockFree;
    };
    std::vector<Seen> seen;
    std::function<void()> onProbe;
    panel->SetMessageHandler(kProbe, [&](TMessage&) {
        // Taken at the moment the probe is handled: lit first and last LEDs mean that the pass was
        // complete, and a free mutex that it had let go.
        seen.push_back({leds[0]->Status(), leds[2]->Status(), MutexFree()});
        if (onProbe) onProbe();
    });

    // A message that waits when a pass begins runs after the pass, with the lock free.
    PostMessageW(panel->Handle(), kProbe, 0, 0);
    SendMessageW(panel->Handle(), WM_AFF_MES, 0, 0);
    EXPECT_TRUE(seen.empty()) << "handled inside the pass";
    Application.ProcessMessages();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].first);
    EXPECT_TRUE(seen[0].last);
    EXPECT_TRUE(seen[0].lockFree);

    // A simulation that writes every value at once, under the lock, is seen at one moment: the
    // controls of a pass never show two of its steps.
    std::atomic<bool> stop{false};
    std::thread simulation([&] {
        for (int step = 0; !stop; ++step) {
            WaitForSingleObject(MathMutex, INFINITE);
            // All three values change together under the mutex, to 0 or to 1 by turns. A pass that
            // released the mutex between two controls could catch them on different steps and show
            // unequal LEDs.
            for (int k = 0; k < 3; ++k) comps[k].TypeRecCtrl = step % 2;
            ReleaseMutex(MathMutex);
        }
    });
    int torn = 0;
    for (int pass = 0; pass < 300; ++pass) {
        SendMessageW(panel->Handle(), WM_AFF_MES, 0, 0);
        torn += leds[0]->Status() != leds[1]->Status() || leds[1]->Status() != leds[2]->Status();
    }
    stop = true;
    simulation.join();
    EXPECT_EQ(torn, 0) << "passes that showed values of two different moments";

    // A stop handled after a pass: the next pass, delivered late, lights nothing again.
    Click(*panel);
    seen.clear();
    // Turns the probe into a stop click that waits in the queue during the pass and is handled
    // right after it.
    onProbe = [&] { Click(*panel); };
    PostMessageW(panel->Handle(), kProbe, 0, 0);
    SendMessageW(panel->Handle(), WM_AFF_MES, 0, 0);
    Application.ProcessMessages();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FALSE(panel->AM->Down());
    // The simulation may have ended on 0, which would keep the LEDs dark for the wrong reason.
    // With 1.0 they stay dark only if the late pass is refused.
    for (int k = 0; k < 3; ++k) comps[k].TypeRecCtrl = 1.0;
    // Carries a run number and not 0: a pass with 0 would be accepted here and light the LEDs.
    SendMessageW(panel->Handle(), WM_AFF_MES, 1, 0);
    for (auto* led : leds) EXPECT_FALSE(led->Status());
    ASSERT_TRUE(WaitForEnd(3));

    // A pass of a run already stopped, delivered late, changes nothing.
    onProbe = nullptr;
    WPARAM run = 0;
    panel->SetMessageHandler(WM_AFF_MES, [&](TMessage& m) {
        // Learns the number the panel really gave the run, so that a pass of that very run can be
        // sent again after its stop.
        run = m.WParam;
        panel->WMAffMesTd(m);
    });
    Click(*panel);
    ASSERT_TRUE(PumpUntil([&] { return run != 0; }));
    Click(*panel);
    ASSERT_TRUE(WaitForEnd(6));
    SendMessageW(panel->Handle(), WM_AFF_MES, run, 0);
    for (auto* led : leds) EXPECT_FALSE(led->Status());
}

// Whether a recording's batch message waits in the panel's queue, within 5 s: a sweep's first is
// posted by the recording's relay thread, soon after the pass that asked for it.
bool AwaitBatch(HWND panel) {
    constexpr UINT kBatch = varnodelt::TPanelRecording::kBatchMessage;
    MSG m;
    for (ULONGLONG end = GetTickCount64() + 5000; GetTickCount64() < end; Sleep(1))
        if (PeekMessageW(&m, panel, kBatch, kBatch, PM_NOREMOVE)) return true;
    return false;
}

// A recording's sweep goes on in messages between passes; a pass that comes while one is under way
// must not run the rest of the sweep inside it.
TEST_F(RunTest, APassThatFindsARecordingsSweepUnderWayLeavesItUntilThePassEnds) {
    auto* panel = static_cast<varnodelt::TLivePanel*>(OpenLeds(200, 1.0));
    std::vector<TControl*> inView;
    panel->ControlsInView(inView);
    // Several controls must be in view, so that the passes sent below have something to read
    // besides starting the sweep.
    ASSERT_GT(inView.size(), 2u);
    wchar_t dir[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, dir);
    // GetTempPathW ends its path with a backslash, so the file name can follow directly.
    const std::wstring path = std::wstring(dir) + L"varnodelt-pass-sweep.csv";
    varnodelt::TPanelRecording& recording = panel->Recording();
    ASSERT_TRUE(recording.StartInto(path));
    // The first pass begins a sweep: its first batch waits in the queue.
    SendMessageW(panel->Handle(), WM_AFF_MES, 0, 0);
    ASSERT_TRUE(AwaitBatch(panel->Handle()));
    // The number of holds before the second pass. If it is the same afterwards, that pass did none
    // of the sweep's reading.
    const uint64_t holds = recording.Stats().Holds;
    SendMessageW(panel->Handle(), WM_AFF_MES, 0, 0);
    EXPECT_EQ(recording.Stats().Holds, holds) << "the sweep ran inside the pass";
    EXPECT_EQ(recording.Stats().Rows, 0u);
    // After it, the sweep goes on and cuts one row for both passes.
    ASSERT_TRUE(PumpUntil([&] { return recording.Stats().Rows == 1; }));
    EXPECT_GT(recording.Stats().Holds, holds);
    // Leaves time for a second row to appear, so the check after it shows that the two passes
    // share one row for good and not merely at first.
    PumpFor(50);
    EXPECT_EQ(recording.Stats().Rows, 1u);
    recording.Stop();
    DeleteFileW(path.c_str());
}

// A recording of as many columns as a circuit can have components, started again after a stop
// in the middle of a sweep: the next recording's first row holds every column.
TEST_F(RunTest, ARecordingStartedAfterAStopInTheMiddleOfASweepHasEveryColumnInItsFirstRow) {
    constexpr int kCount = 65535;
    auto* panel = static_cast<varnodelt::TLivePanel*>(OpenLeds(kCount, 1.0));
    wchar_t dir[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, dir);
    const std::wstring first = std::wstring(dir) + L"varnodelt-wide-1.csv", second = std::wstring(dir) + L"varnodelt-wide-2.csv";
    varnodelt::TPanelRecording& recording = panel->Recording();
    const auto oneBatch = [&] {
        MSG m;
        // AwaitBatch only looks. The message is then removed and dispatched alone, which moves the
        // sweep on by exactly one batch and handles no other posted message.
        if (!AwaitBatch(panel->Handle()) || !PeekMessageW(&m, panel->Handle(), varnodelt::TPanelRecording::kBatchMessage,
                          varnodelt::TPanelRecording::kBatchMessage, PM_REMOVE))
            return false;
        DispatchMessageW(&m);
        return true;
    };
    ASSERT_TRUE(recording.StartInto(first));
    SendMessageW(panel->Handle(), WM_AFF_MES, 0, 0);  // a pass: its sweep begins
    ASSERT_TRUE(oneBatch());
    ASSERT_TRUE(oneBatch());
    // Two batches do not cover 65535 columns, so no row is complete and the stop that follows
    // falls in the middle of the sweep.
    ASSERT_EQ(recording.Stats().Rows, 0u) << "the sweep is under way";
    recording.Stop();
    ASSERT_TRUE(recording.StartInto(second));
    SendMessageW(panel->Handle(), WM_AFF_MES, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return recording.Stats().Rows == 1; }));
    recording.Stop();
    const hostkit::TCsvText csv = hostkit::ReadCsv(hostkit::ReadFileBytes(second));
    ASSERT_EQ(csv.Error, "");
    // The heading and one row of values.
    ASSERT_EQ(csv.Rows.size(), 2u);
    // One column stands before those of the components, which makes 65536 cells. The loop below
    // therefore begins at cell 1.
    ASSERT_EQ(csv.Rows[1].size(), kCount + 1u);
    size_t empty = 0;
    for (size_t k = 1; k <= kCount; ++k) empty += csv.Rows[1][k] != "1";
    EXPECT_EQ(empty, 0u) << "columns without the value received";
    // The recording that was stopped halfway holds its heading alone: the unfinished row was not
    // written.
    EXPECT_EQ(hostkit::ReadCsv(hostkit::ReadFileBytes(first)).Rows.size(), 1u);
    DeleteFileW(first.c_str());
    DeleteFileW(second.c_str());
}

// A window that only counts what a refresh thread sends it.
struct Counter {
    HWND hwnd;
    // Static because the window procedure is a lambda without captures and cannot reach an
    // instance. It outlives the window, so the constructor empties it and the test can read it by
    // the type's name.
    static inline std::vector<std::pair<UINT, Clock::time_point>> seen;
    Counter() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = [](HWND h, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
            if (msg == WM_AFF_LED || msg == WM_AFF_MES || msg == WmEndOfRun()) seen.emplace_back(msg, Clock::now());
            return DefWindowProcW(h, msg, w, l);
        };
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"RefreshCounter";
        RegisterClassW(&wc);
        // A message-only window: it is never shown or painted, but it can receive what the thread
        // sends, which is all that is needed to time it without a panel.
        hwnd = CreateWindowW(L"RefreshCounter", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
        seen.clear();
    }
    ~Counter() { DestroyWindow(hwnd); }
};

TEST_F(RunTest, APassWithoutControlsIsTheTwentyMillisecondWaitAlone) {
    Counter counter;
    TVisualRec* thread = TVisualRec::Create(counter.hwnd, 1, 0);
    // With no controls to refresh, the two entries are the LED messages of two cycles in a row.
    // Had a pass sent anything, the second entry would follow after some 20 ms and the lower bound
    // of 51 * 20 = 1020 ms would fail.
    ASSERT_TRUE(PumpUntil([] { return Counter::seen.size() >= 2; }, 5000));
    thread->Terminate();
    ASSERT_TRUE(PumpUntil([] { return LiveRefreshThreads.load() == 0; }));
    const double cycle = std::chrono::duration<double, std::milli>(Counter::seen[1].second - Counter::seen[0].second).count();
    std::cout << "cycle of 51 empty passes: " << cycle << " ms\n";
    EXPECT_GE(cycle, 1020.0);
    EXPECT_LT(cycle, 1400.0);
    // The end of the run is the last thing the thread reports, and it has been received by the
    // time the count of threads is back at 0.
    EXPECT_EQ(Counter::seen.back().first, WmEndOfRun());
}

TEST_F(RunTest, ManyQuickClicksAndClosesLeaveOneThreadAtMostAndAConsistentButton) {
    TFenVarnodelt* panel = OpenSample();
    for (int k = 0; k < 100; ++k) {
        Click(*panel);
        // Handles only what is already waiting and does not wait for the old thread, so a new
        // start often comes while the run before is still ending.
        Application.ProcessMessages();
    }
    ASSERT_TRUE(PumpUntil([] { return LiveRefreshThreads.load() == 0; }));
    // 100 clicks are 50 starts and 50 stops, so the button must end up off.
    EXPECT_FALSE(panel->AM->Down());
    EXPECT_EQ(panel->AM->Caption(), L"Off");
    EXPECT_EQ(panel->AM->Color(), clBlack);
    EXPECT_FALSE(panel->Busy());
    // The end line of the last run only; those of runs overtaken by a newer start are void.
    size_t ends = 0;
    for (const auto& l : host.Lines()) ends += l.find(L";End ") != std::wstring::npos;
    EXPECT_GE(ends, 1u);
    // At most one End line for each of the 50 runs. The lower bound is 1 because only the last run
    // is sure not to be overtaken.
    EXPECT_LE(ends, 50u);

    // Closes while stopping: the ending thread finds no panel.
    for (int k = 0; k < 10; ++k) {
        // Goes through the global pointer, since each turn frees the panel and opens another:
        // `panel` from the start of the test is no longer valid after the first close.
        Click(*FenVarnodelt);
        PumpFor(30);
        Click(*FenVarnodelt);
        FenVarnodelt->Close();
        PumpUntil([] { return FenVarnodelt == nullptr; });
        ASSERT_EQ(FenVarnodelt, nullptr);
        Open();
    }
    EXPECT_TRUE(PumpUntil([] { return LiveRefreshThreads.load() == 0; }));
}

TEST_F(RunTest, RefreshCostPerControl) {
    TFenVarnodelt* panel = OpenLeds(1000, 1.0);
    panel->Show();
    std::vector<TControl*> inView;
    panel->ControlsInView(inView);
    const auto t0 = Clock::now();
    SendMessageW(panel->Handle(), WM_AFF_MES, 0, 0);
    // The time of the whole pass divided by the controls in view, as those are the ones it reads.
    // Dividing by all controls on the panel would make the cost look far smaller than it is.
    const double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count() / inView.size();
    std::cout << "a pass takes " << us << " us per control in view (" << inView.size() << " of "
              << PanelControlCount << " controls)\n";
    // A generous bound that catches a gross slowdown only; the printed figure is the one to
    // compare between builds.
    EXPECT_LT(us, 2000.0);
    EXPECT_TRUE(ControlOf<TLed>(*panel, 0)->Status());
    EXPECT_FALSE(ControlOf<TLed>(*panel, 999)->Status());
}

}  // namespace

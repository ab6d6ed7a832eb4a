// The plot window on a panel at work: plotted controls read in view or not, the window's place
// and life, freeze, cursor, span, removal, the ninth trace, the copy, and its pictures plain,
// in high contrast and beside a mirrored host.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "boundary/host_tables.h"
#include "boundary/texts.h"
#include "boundary/text_numbers.h"
#include "hostkit/picture.h"
#include "hostkit/pump.h"
#include "hostkit/records.h"
#include "platform/controls/color.h"
#include "platform/controls/led.h"
#include "platform/popups/text_tip.h"
#include "run/aids/panel_aids.h"
#include "run/live_panel.h"
#include "run/plot/plot_window.h"
#include "tests/panel/panel_fixture.h"
#include "tests/support/acc_client.h"

using namespace testhost;
using namespace platform;
using namespace hostkit;

namespace {

constexpr COLORREF kFirstTrace = RGB(0x00, 0x72, 0xB2);   // the palette's first colour
constexpr COLORREF kSecondTrace = RGB(0xD5, 0x5E, 0x00);

std::wstring TempDir() {
    wchar_t dir[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, dir);
    return dir;
}

// Files in `dir` whose name matches `pattern`.
int FilesLike(const std::wstring& dir, const wchar_t* pattern) {
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((dir + pattern).c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return 0;
    int n = 0;
    do ++n;
    while (FindNextFileW(h, &fd));
    FindClose(h);
    return n;
}

class Plot : public PanelTest {
protected:
    varnodelt::TLivePanel* panel = nullptr;

    // `leds` LEDs (more than the panel shows at once), then a bar and a dial in volts.
    void OpenRun(int leds) {
        for (int k = 0; k < leds; ++k) Add(KindLed, Visual(0, 0, 0x0000FF));
        Add(KindBar, Visual(0, 50));
        Add(KindDial, Visual(0, 10, 0, 0, 0.5, false, L"V"));
        panel = static_cast<varnodelt::TLivePanel*>(Open());
        for (int k = 0; k < leds; ++k) comps[k].TypeRecCtrl = 1;
        panel->AM->Click();
    }
    void TearDown() override {
        SetHighContrastForTesting(std::nullopt);
        if (panel != nullptr && FenVarnodelt != nullptr && panel->AM->Down()) {
            panel->AM->Click();
            PumpFor(100);
        }
        PanelTest::TearDown();
    }
    varnodelt::TPlotWindow& Window() { return panel->Plot(); }
    size_t Samples(intptr_t t) { return panel->History().Last(static_cast<uint32_t>(t), 1e9).size(); }
    void Passes(int n) {
        for (int i = 0; i < n; ++i) {
            PumpFor(25);
            SendMessageW(panel->Handle(), WM_AFF_MES, 0, 0);
        }
    }
    static void Key(HWND w, UINT vk, bool ctrl = false) {
        BYTE keys[256] = {};
        GetKeyboardState(keys);
        keys[VK_CONTROL] = ctrl ? 0x80 : 0;
        SetKeyboardState(keys);
        SendMessageW(w, WM_KEYDOWN, vk, 1);
        keys[VK_CONTROL] = 0;
        SetKeyboardState(keys);
    }
    // The text of the panel's own tip on show, empty when none shows.
    std::wstring ShownTip() {
        std::wstring text;
        EnumThreadWindows(GetCurrentThreadId(), [](HWND w, LPARAM lp) -> BOOL {
            wchar_t cls[64] = {};
            GetClassNameW(w, cls, 64);
            if (std::wstring(cls) == platform::kTextTipClass && IsWindowVisible(w)) {
                wchar_t t[256] = {};
                GetWindowTextW(w, t, 256);
                *reinterpret_cast<std::wstring*>(lp) = t;
            }
            return TRUE;
        }, reinterpret_cast<LPARAM>(&text));
        return text;
    }
    TPicture Look() {
        RedrawWindow(Window().Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        return CaptureClientArea(Window().Handle());
    }
    // The picture the window keeps (a copy's, a file's): what is plotted, without the focus's
    // frame, which follows the system's activation.
    TPicture Kept() {
        Look();
        HBITMAP bmp = Window().Picture();
        BITMAP bm{};
        GetObjectW(bmp, sizeof bm, &bm);
        TPicture p = RenderPicture(bm.bmWidth, bm.bmHeight, [&](HDC dc) {
            HDC src = CreateCompatibleDC(dc);
            const HGDIOBJ old = SelectObject(src, bmp);
            BitBlt(dc, 0, 0, bm.bmWidth, bm.bmHeight, src, 0, 0, SRCCOPY);
            SelectObject(src, old);
            DeleteDC(src);
        });
        DeleteObject(bmp);
        return p;
    }
    RECT Client() {
        RECT r;
        GetClientRect(Window().Handle(), &r);
        return r;
    }
};

TEST_F(Plot, APlottedControlIsReadEveryPassOutOfViewTooAndOthersOnlyInView) {
    OpenRun(200);
    const intptr_t bottom = 199, top = 0;
    panel->PlotComponent(bottom);
    ASSERT_NE(Window().Handle(), nullptr);
    Passes(10);
    EXPECT_GE(Samples(bottom), 10u) << "plotted, out of view";
    EXPECT_EQ(panel->History().Extremes(150), nullptr) << "out of view, not plotted: never read";
    EXPECT_GE(Samples(top), 10u);
    // Scrolled away: the control in view gives its samples back, keeps its extremes.
    panel->VertScrollBar().SetPosition(panel->VertScrollBar().Range());
    UpdateWindow(panel->Handle());
    Passes(2);
    EXPECT_EQ(Samples(top), 0u);
    ASSERT_NE(panel->History().Extremes(top), nullptr);
    EXPECT_EQ(panel->History().Extremes(top)->Max, 1);
    EXPECT_GE(Samples(bottom), 12u);
}

// A simulation that writes every value at once, under the lock: a plotted control out of view is
// read at the same moment as those in view, in the pass's one hold, never a step later.
TEST_F(Plot, APlottedControlOutOfViewIsReadAtTheMomentOfThoseInView) {
    OpenRun(200);
    const intptr_t top = 0, bottom = 199;
    panel->PlotComponent(bottom);
    std::atomic<bool> stop{false};
    std::thread simulation([&] {
        for (int step = 0; !stop; ++step) {
            WaitForSingleObject(MathMutex, INFINITE);
            comps[top].TypeRecCtrl = comps[bottom].TypeRecCtrl = step % 1000;
            ReleaseMutex(MathMutex);
        }
    });
    for (int pass = 0; pass < 300; ++pass) SendMessageW(panel->Handle(), WM_AFF_MES, 0, 0);
    stop = true;
    simulation.join();
    const varnodelt::THistoryWindow a = panel->History().Last(top, 1e9), b = panel->History().Last(bottom, 1e9);
    ASSERT_GE(a.size(), 300u);
    ASSERT_GE(b.size(), 300u);
    int torn = 0;
    for (size_t i = 1; i <= 300; ++i) {
        const varnodelt::THistorySample &x = a[a.size() - i], &y = b[b.size() - i];
        ASSERT_EQ(x.Pass, y.Pass);
        torn += x.Value != y.Value;
    }
    EXPECT_EQ(torn, 0) << "passes that read the two at different moments";
}

// The picture follows the passes on the window's own timer: a pass leaves the window as valid as
// it found it (the refresh thread waits for the pass, not for the system), the timer then has it
// drawn, and it stops ticking once the passes do.
namespace paced {
WNDPROC previous = nullptr;
int paints = 0, ticks = 0;
LRESULT CALLBACK Counting(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_PAINT) ++paints;
    if (msg == WM_TIMER) ++ticks;
    return CallWindowProcW(previous, h, msg, wp, lp);
}
}  // namespace paced

TEST_F(Plot, ThePictureFollowsThePassesAtItsOwnPaceAndRestsWithoutThem) {
    OpenRun(3);
    panel->PlotComponent(0);
    const HWND w = Window().Handle();
    UpdateWindow(w);
    paced::previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&paced::Counting)));
    for (int pass = 0; pass < 5; ++pass) {
        paced::paints = 0;
        SendMessageW(panel->Handle(), WM_AFF_MES, 0, 0);
        EXPECT_FALSE(GetUpdateRect(w, nullptr, FALSE)) << "pass " << pass << " invalidated the window itself";
        PumpUntil([] { return paced::paints > 0; }, 1000);
        EXPECT_GE(paced::paints, 1) << "pass " << pass << " was not drawn";
    }
    panel->AM->Click();  // stopped: no pass comes any more
    PumpFor(100);        // a tick that finds no pass stops the timer
    paced::ticks = 0;
    PumpFor(150);
    EXPECT_EQ(paced::ticks, 0) << "the timer goes on without passes";
    SetWindowLongPtrW(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(paced::previous));
}

TEST_F(Plot, TheWindowIsAToolWindowOfThePanelsAndGoesWithIt) {
    OpenRun(3);
    panel->PlotComponent(0);
    const HWND w = Window().Handle();
    ASSERT_TRUE(IsWindowVisible(w));
    EXPECT_EQ(GetWindow(w, GW_OWNER), panel->Handle());
    const LONG_PTR ex = GetWindowLongPtrW(w, GWL_EXSTYLE);
    EXPECT_TRUE(ex & WS_EX_TOPMOST);
    EXPECT_TRUE(ex & WS_EX_TOOLWINDOW);
    EXPECT_TRUE(GetWindowLongPtrW(w, GWL_STYLE) & WS_THICKFRAME);
    wchar_t caption[200] = {};
    GetWindowTextW(w, caption, 200);
    EXPECT_EQ(std::wstring(caption), varnodelt::LangStr(varnodelt::kTextPlot) + L" \u2013 " + panel->Caption());
    panel->AM->Click();
    PumpFor(100);
    delete FenVarnodelt;
    panel = nullptr;
    EXPECT_FALSE(IsWindow(w));
}

TEST_F(Plot, EightTracesAtMostAndTheNinthSaysSoUnderItsControl) {
    OpenRun(10);
    for (intptr_t t = 0; t < 9; ++t) panel->PlotComponent(t);
    panel->PlotComponent(3);  // already plotted: nothing
    EXPECT_EQ(panel->PlottedComponents(), (std::vector<intptr_t>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(ShownTip(), varnodelt::LangStr(varnodelt::kTextPlotFull));
}

TEST_F(Plot, CtrlGPlotsTheFocusedControlAndDeleteRemovesTheSelectedTrace) {
    OpenRun(2);
    panel->SetFocusedControl(ControlOf<TLed>(*panel, 1));
    Key(panel->Handle(), 'G', true);
    Key(panel->Handle(), 'G');  // a letter alone is type-ahead's
    EXPECT_EQ(panel->PlottedComponents(), (std::vector<intptr_t>{1}));
    // Asked for again, the keyboard goes to the window; Escape brings it back to the panel.
    EXPECT_NE(GetFocus(), Window().Handle());
    Key(panel->Handle(), 'G', true);
    EXPECT_EQ(GetFocus(), Window().Handle());
    EXPECT_EQ(panel->PlottedComponents(), (std::vector<intptr_t>{1}));
    Key(Window().Handle(), VK_ESCAPE);
    EXPECT_EQ(GetFocus(), panel->Handle());
    panel->PlotComponent(0);
    Key(Window().Handle(), VK_UP);  // from the newest, the first
    Key(Window().Handle(), VK_DELETE);
    EXPECT_EQ(panel->PlottedComponents(), (std::vector<intptr_t>{0}));
    // Closing the window ends the plot.
    SendMessageW(Window().Handle(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(panel->PlottedComponents().empty());
    EXPECT_FALSE(IsWindowVisible(Window().Handle()));
}

TEST_F(Plot, FreezeHoldsThePictureWhileTheRunGoesOnAndTheCursorReadsEveryTrace) {
    OpenRun(1);
    comps[0].TypeRecCtrl = 1;
    comps[1].TypeRecCtrl = 20;
    panel->PlotComponent(0);
    panel->PlotComponent(1);
    Key(Window().Handle(), VK_HOME);  // the whole run: the end of the time shown is now
    Passes(50);                       // longer than the shortest span
    Key(Window().Handle(), VK_SPACE);
    ASSERT_TRUE(Window().Frozen());
    const TPicture held = Kept();
    ASSERT_FALSE(held.Empty());
    const double end = Window().Axis().To;
    ASSERT_GT(end, 1.0);
    EXPECT_DOUBLE_EQ(end, panel->History().NowMs() / 1000.0);
    const uint32_t frozenAt = panel->History().NowMs();
    comps[1].TypeRecCtrl = 30;
    Passes(6);
    EXPECT_EQ(Kept().Pixels, held.Pixels) << "not a pixel changed";
    EXPECT_GT(panel->History().NowMs(), frozenAt) << "the run went on";
    EXPECT_EQ(Window().Axis().To, end) << "the picture did not";
    EXPECT_GT(Samples(1), 10u);

    // The cursor at a sample's time reads that sample, in a line naming each trace.
    const varnodelt::THistoryWindow bar = panel->History().Last(1, 1e9);
    const double at = bar[2].Ms / 1000.0;
    Window().SetCursor(at);
    const std::wstring readout = Window().Readout();
    const std::wstring barName = varnodelt::ComponentName(RefAc[1]);
    EXPECT_NE(readout.find(varnodelt::FillIn(varnodelt::LangStr(varnodelt::kTextTip), {barName, L"20"})), std::wstring::npos)
        << std::string(readout.begin(), readout.end());
    EXPECT_NE(readout.find(varnodelt::ComponentName(RefAc[0])), std::wstring::npos);
    // Right moves it later, Left back, within what is shown.
    Key(Window().Handle(), VK_RIGHT);
    EXPECT_GT(*Window().Cursor(), at);
    for (int i = 0; i < 50; ++i) Key(Window().Handle(), VK_LEFT, true);
    EXPECT_EQ(*Window().Cursor(), Window().Axis().From);

    Key(Window().Handle(), VK_SPACE);
    Passes(2);
    EXPECT_NE(Kept().Pixels, held.Pixels);
    EXPECT_GT(Window().Axis().To, end) << "following again";
}

// The window writes its traces straight into its bitmap's pixels; a picture to keep, in a
// bitmap of the display's, is drawn with pens. Both show the same chart, pixel for pixel:
// slopes, steps, dashes and the gap of a control the run stopped reading.
TEST_F(Plot, TheChartDrawnIntoPixelsIsThePicturePensDraw) {
    OpenRun(1);
    panel->PlotComponent(0);
    panel->PlotComponent(1);
    panel->PlotComponent(2);
    for (int i = 0; i < 60; ++i) {
        comps[0].TypeRecCtrl = (i / 7) % 2;
        comps[1].TypeRecCtrl = (i * 13) % 50;
        comps[2].TypeRecCtrl = i < 30 || i > 40 ? (i * 3) % 10 : 0;
        if (i == 30) Window().Remove(2);
        if (i == 40) panel->PlotComponent(2);
        Passes(1);
    }
    Key(Window().Handle(), VK_HOME);
    Key(Window().Handle(), VK_SPACE);
    const RECT all = Client(), chart = Window().ChartRect();
    const TPicture direct = RenderPicture(all.right, all.bottom, [&](HDC dc) {
        SendMessageW(Window().Handle(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    });
    HBITMAP bmp = Window().Picture();
    DIBSECTION ds{};
    const bool penDrawn = GetObjectW(bmp, sizeof ds, &ds) != static_cast<int>(sizeof ds);
    DeleteObject(bmp);
    ASSERT_TRUE(penDrawn) << "the kept picture is a device's bitmap, drawn with pens";
    const TPicture kept = Kept();
    int differ = 0, traced = 0;
    for (int y = chart.top - 1; y <= chart.bottom; ++y)
        for (int x = chart.left - 1; x <= chart.right; ++x) {
            differ += direct.Pixel(x, y) != kept.Pixel(x, y);
            traced += kept.Pixel(x, y) == kFirstTrace || kept.Pixel(x, y) == kSecondTrace;
        }
    EXPECT_EQ(differ, 0);
    EXPECT_GT(traced, 200) << "traces were drawn";
}

TEST_F(Plot, TheSpanStepsFromOneSecondToTheWholeRun) {
    OpenRun(1);
    panel->PlotComponent(0);
    EXPECT_EQ(Window().Span(), 10);
    for (int i = 0; i < 20; ++i) Key(Window().Handle(), VK_ADD);
    EXPECT_EQ(Window().Span(), 1);
    Key(Window().Handle(), VK_SUBTRACT);
    EXPECT_EQ(Window().Span(), 2);
    SendMessageW(Window().Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), 0);
    EXPECT_EQ(Window().Span(), 5);
    Key(Window().Handle(), VK_HOME);
    EXPECT_EQ(Window().Span(), 0) << "the whole run";
}

TEST_F(Plot, CopyGivesABitmapAndTheSamplesInViewAsColumns) {
    OpenRun(1);
    comps[1].TypeRecCtrl = 0.1 + 0.2;
    panel->PlotComponent(0);
    panel->PlotComponent(1);
    Passes(4);
    Look();
    ASSERT_TRUE(OpenClipboard(host.Handle()));
    EmptyClipboard();
    CloseClipboard();
    Key(Window().Handle(), 'C', true);
    ASSERT_TRUE(OpenClipboard(host.Handle()));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_BITMAP));
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    const std::wstring text = data ? static_cast<const wchar_t*>(GlobalLock(data)) : L"";
    if (data) GlobalUnlock(data);
    CloseClipboard();
    const std::wstring header = L"time_s\t" + varnodelt::ComponentName(RefAc[0]) + L"\t" +
                                varnodelt::ComponentName(RefAc[1]) + L"\r\n";
    ASSERT_EQ(text.substr(0, header.size()), header);
    EXPECT_NE(text.find(L"\t1\t0.30000000000000004\r\n"), std::wstring::npos) << "exact values";
    EXPECT_GE(std::count(text.begin(), text.end(), L'\n'), 5);
}

TEST_F(Plot, ThePictureSavedAsPngReadsBackAsDrawn) {
    OpenRun(1);
    comps[1].TypeRecCtrl = 25;
    panel->PlotComponent(0);
    panel->PlotComponent(1);
    Passes(5);
    Look();
    const std::wstring dir = TempDir() + L"varnodelt-plot\\";
    CreateDirectoryW(dir.c_str(), nullptr);
    const std::wstring path = dir + L"plot.png";
    DeleteFileW(path.c_str());
    ASSERT_TRUE(Window().SaveInto(path));
    const TPicture d = ReadPng(path);
    const RECT client = Client();
    EXPECT_EQ(d.Width, client.right);
    EXPECT_EQ(d.Height, client.bottom);
    EXPECT_GT(d.CountColor(client, kFirstTrace), 20);
    EXPECT_GT(d.CountColor(client, kSecondTrace), 20);
    // Saved again over itself: replaced whole, nothing left beside it.
    ASSERT_TRUE(Window().SaveInto(path));
    EXPECT_EQ(ReadPng(path).Width, d.Width);
    EXPECT_EQ(FilesLike(dir, L"*"), 3) << "the picture, . and ..";
    DeleteFileW(path.c_str());
    RemoveDirectoryW(dir.c_str());
}

TEST_F(Plot, AnUnwritableTargetIsToldAndLeavesNoFile) {
    OpenRun(1);
    panel->PlotComponent(0);
    Passes(2);
    const std::wstring dir = TempDir() + L"varnodelt-plot-ro\\";
    CreateDirectoryW(dir.c_str(), nullptr);
    const std::wstring kept = dir + L"kept.png";
    // Another program holds the file there with no sharing: it cannot be replaced.
    HANDLE f = CreateFileW(kept.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    WriteFile(f, "old", 3, &n, nullptr);
    struct Case {
        std::wstring path;
        uint16_t reason;
    };
    const Case cases[] = {
        {dir + L"no such folder\\plot.png", varnodelt::kTextRecordCannotOpen},
        {kept, varnodelt::kTextRecordNotWritable},
    };
    for (const Case& c : cases) {
        const size_t before = boxes.Seen().size();
        EXPECT_FALSE(Window().SaveInto(c.path));
        boxesExpected = before + 1;
        ASSERT_EQ(boxes.Seen().size(), before + 1);
        const std::wstring expected = varnodelt::FillIn(varnodelt::LangStr(varnodelt::kTextPictureFailed),
                                                         {varnodelt::LangStr(c.reason)});
        EXPECT_TRUE(boxes.Seen().back().Shows(expected)) << std::string(expected.begin(), expected.end());
        EXPECT_EQ(boxes.Seen().back().Owner, Window().Handle());
    }
    EXPECT_EQ(FilesLike(dir, L"*"), 3) << "only the kept file";
    SetFilePointer(f, 0, nullptr, FILE_BEGIN);
    char old[8] = {};
    ReadFile(f, old, sizeof old, &n, nullptr);
    CloseHandle(f);
    EXPECT_EQ(std::string(old, n), "old") << "the file there stays as it was";
    DeleteFileW(kept.c_str());
    RemoveDirectoryW(dir.c_str());
}

TEST_F(Plot, OneAccessibleChartNamedByItsCaptionWhoseValueIsTheCursorsLine) {
    OpenRun(1);
    panel->PlotComponent(0);
    panel->PlotComponent(1);
    Passes(4);
    Look();
    AccClient client(Window().Handle());
    ASSERT_TRUE(client.Connected());
    const auto text = [&](HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, BSTR*)) {
        std::wstring s;
        client.Run([&](IAccessible& a) {
            VARIANT self{};
            self.vt = VT_I4;
            self.lVal = CHILDID_SELF;
            BSTR b = nullptr;
            if ((a.*get)(self, &b) == S_OK && b) s = b;
            SysFreeString(b);
        });
        return s;
    };
    long role = 0, children = -1;
    client.Run([&](IAccessible& a) {
        VARIANT self{}, r{};
        self.vt = VT_I4;
        self.lVal = CHILDID_SELF;
        if (a.get_accRole(self, &r) == S_OK && r.vt == VT_I4) role = r.lVal;
        a.get_accChildCount(&children);
    });
    EXPECT_EQ(role, ROLE_SYSTEM_CHART);
    EXPECT_EQ(children, 0) << "one object";
    wchar_t caption[256] = {};
    GetWindowTextW(Window().Handle(), caption, 256);
    EXPECT_EQ(text(&IAccessible::get_accName), caption);
    const std::wstring names = varnodelt::ComponentName(RefAc[0]) + L", " + varnodelt::ComponentName(RefAc[1]);
    EXPECT_EQ(text(&IAccessible::get_accDescription),
              varnodelt::FillIn(varnodelt::LangStr(varnodelt::kTextPlotDescription),
                                {names, varnodelt::FillIn(varnodelt::LangStr(varnodelt::kTextSeconds), {L"10"})}));
    EXPECT_EQ(text(&IAccessible::get_accValue), L"") << "no cursor yet";

    client.ClearEvents();
    Key(Window().Handle(), VK_RIGHT);
    ASSERT_TRUE(client.WaitForEvent({EVENT_OBJECT_VALUECHANGE, OBJID_CLIENT, CHILDID_SELF}));
    EXPECT_EQ(text(&IAccessible::get_accValue), Window().Readout());
    EXPECT_FALSE(Window().Readout().empty());
    client.ClearEvents();
    Key(Window().Handle(), VK_RIGHT);
    EXPECT_TRUE(client.WaitForEvent({EVENT_OBJECT_VALUECHANGE, OBJID_CLIENT, CHILDID_SELF})) << "at each move";
}

// Two flat traces over the whole run: each in its colour in the chart and in the legend, the
// legend on the reading's far side; in high contrast no colour of the palette.
class PlotPicture : public Plot {
protected:
    void LookAt(bool highContrast, bool mirrored) {
        SetHighContrastForTesting(highContrast);
        const LONG ex = GetWindowLongW(host.Handle(), GWL_EXSTYLE);
        SetWindowLongW(host.Handle(), GWL_EXSTYLE, mirrored ? ex | WS_EX_LAYOUTRTL : ex & ~WS_EX_LAYOUTRTL);
        OpenRun(1);
        ASSERT_EQ(panel->Mirrored(), mirrored);
        comps[1].TypeRecCtrl = 25;
        panel->PlotComponent(0);
        panel->PlotComponent(1);
        Key(Window().Handle(), VK_HOME);
        Passes(8);
        const TPicture p = Look();
        const RECT all = Client();
        const RECT chart = Window().ChartRect();
        const RECT legend = mirrored ? RECT{0, 0, chart.left - 1, all.bottom} : RECT{chart.right + 1, 0, all.right, all.bottom};
        if (mirrored) {
            EXPECT_GT(chart.left, all.right - chart.right) << "the chart on the right";
        } else {
            EXPECT_LT(chart.left, all.right - chart.right);
        }
        if (highContrast) {
            EXPECT_EQ(p.CountColor(all, kFirstTrace), 0) << "system colours only";
            EXPECT_EQ(p.CountColor(all, kSecondTrace), 0);
            EXPECT_GT(p.CountColor(all, GetSysColor(COLOR_HIGHLIGHT)), 20) << "the second trace";
        } else {
            EXPECT_GT(p.CountColor(chart, kFirstTrace), 20);
            EXPECT_GT(p.CountColor(chart, kSecondTrace), 20);
            EXPECT_GT(p.CountColor(legend, kFirstTrace), 5);
            EXPECT_GT(p.CountColor(legend, kSecondTrace), 5);
        }
        // Time runs left to right in every reading.
        EXPECT_LT(Window().Axis().X(Window().Axis().From), Window().Axis().X(Window().Axis().To));
        p.SaveToPng(std::wstring(L"plot-") + (highContrast ? L"hc" : mirrored ? L"mirrored" : L"plain") + L".png");
        SetWindowLongW(host.Handle(), GWL_EXSTYLE, ex & ~WS_EX_LAYOUTRTL);
    }
};

TEST_F(PlotPicture, Plain) { LookAt(false, false); }
// Run once more on displays at 144 and 192 pixels per inch: the window and its lines scale.
TEST_F(PlotPicture, AtTheDisplaysDpi) {
    const char* env = getenv("VARNODELT_EXPECT_DPI");
    const int dpi = env ? atoi(env) : 96;
    OpenRun(1);
    panel->PlotComponent(0);
    Key(Window().Handle(), VK_HOME);
    Passes(8);
    const TPicture p = Look();
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSX), dpi);
    ReleaseDC(nullptr, screen);
    EXPECT_GE(Client().right, MulDiv(600, dpi, 96));
    EXPECT_GE(Client().bottom, MulDiv(320, dpi, 96));
    // The LED's flat trace, two pixels at 96 per inch, as thick as the scale makes it.
    const RECT chart = Window().ChartRect();
    const int x = chart.left + 4;
    int thick = 0;
    for (int y = chart.top; y < chart.bottom; ++y) thick += p.ClientPixel(x, y) == kFirstTrace;
    EXPECT_EQ(thick, MulDiv(2, dpi, 96));
    p.SaveToPng(L"plot-at-" + std::to_wstring(dpi) + L"-dpi.png");
}
TEST_F(PlotPicture, HighContrast) { LookAt(true, false); }
TEST_F(PlotPicture, BesideAMirroredHost) { LookAt(false, true); }

}  // namespace

// The form's window, scrolling, repainting, closing, deferred release, message handlers, help and
// the error box; the application's message pump.
#include <algorithm>
#include <atomic>
#include <functional>
#include <chrono>
#include <fstream>
#include <thread>

#include "platform/controls/check_box.h"
#include "platform/controls/dial.h"
#include "platform/controls/label.h"
#include "platform/controls/led.h"
#include "platform/controls/progress_bar.h"
#include "platform/controls/push_button.h"
#include "platform/controls/seven_segment.h"
#include "platform/text/sysutils.h"
#include "tests/platform/fixture.h"
#include "tests/support/host.h"

using namespace platform;
using namespace hostkit;
using fixture::CountColour;
using fixture::PanelDesign;

namespace {

// Gives each test its own shown form of 204 by 506. TearDown frees it and then pumps, so that
// messages still waiting are dealt with before the next test.
class Form : public fixture::FormTest {};

bool Alive(HWND h) { return IsWindow(h) != FALSE; }

TEST(FormWindow, IsAHiddenFixedDialogFrameOfTheDesignedClientSize) {
    TForm form(PanelDesign());
    HWND h = form.Handle();
    ASSERT_TRUE(Alive(h));
    EXPECT_FALSE(form.Visible());
    LONG style = GetWindowLongW(h, GWL_STYLE), ex = GetWindowLongW(h, GWL_EXSTYLE);
    // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, so the masked value is compared; a plain
    // truth test would pass with one of them.
    EXPECT_EQ(style & WS_CAPTION, WS_CAPTION);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_FALSE(style & (WS_THICKFRAME | WS_MAXIMIZEBOX | WS_MINIMIZEBOX | WS_CHILD));
    EXPECT_TRUE(ex & WS_EX_DLGMODALFRAME);
    EXPECT_TRUE(ex & WS_EX_TOPMOST);
    EXPECT_EQ(form.ClientWidth(), 204);
    EXPECT_EQ(form.ClientHeight(), 506);
    wchar_t text[64];
    GetWindowTextW(h, text, 64);
    EXPECT_STREQ(text, L"Panel");
    form.SetCaption(L"Other");
    GetWindowTextW(h, text, 64);
    EXPECT_STREQ(text, L"Other");
    EXPECT_EQ(form.HelpContext(), 77);

    TFormDesign normal = PanelDesign();
    normal.FormStyle = fsNormal;
    TForm plain(normal);
    EXPECT_FALSE(GetWindowLongW(plain.Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
}

TEST(FormWindow, UsesTheDesignedFont) {
    TForm form(PanelDesign());
    LOGFONTW lf{};
    // GetObjectW returns the bytes it stored, so a full LOGFONTW shows the handle is a live font.
    // A negative lfHeight asks for a character height, here 11 pixels, not a cell height.
    ASSERT_EQ(GetObjectW(form.Font(), sizeof lf, &lf), static_cast<int>(sizeof lf));
    EXPECT_EQ(lf.lfHeight, -11);
    EXPECT_STREQ(lf.lfFaceName, L"MS Sans Serif");
    EXPECT_EQ(lf.lfCharSet, DEFAULT_CHARSET);
}

TEST(FormWindow, IsOwnedByTheApplicationWindowAndCentredWhenShown) {
    HWND owner = CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    // The owner is set before the form makes its window, and the inner block ends the form first:
    // Windows destroys owned windows along with their owner, which would take the window from
    // under a living form.
    Application.Handle = owner;
    {
        TForm form(PanelDesign());
        EXPECT_EQ(GetWindow(form.Handle(), GW_OWNER), owner);
        // Moved to the corner first, so that the centred place found below must come from Show.
        SetWindowPos(form.Handle(), nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        form.Show();
        EXPECT_TRUE(form.Visible());
        RECT w;
        GetWindowRect(form.Handle(), &w);
        MONITORINFO mi{};
        mi.cbSize = sizeof mi;
        GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &mi);
        // Whole pixels can leave the centre half a pixel off: a window 209 wide on a monitor 1024
        // wide starts at 407 and has its centre at 511.5, not 512.
        EXPECT_NEAR((w.left + w.right) / 2.0, (mi.rcMonitor.left + mi.rcMonitor.right) / 2.0, 1.0);
        EXPECT_NEAR((w.top + w.bottom) / 2.0, (mi.rcMonitor.top + mi.rcMonitor.bottom) / 2.0, 1.0);
    }
    Application.Handle = nullptr;
    DestroyWindow(owner);
}

TEST(FormWindow, ShowsTheDesignIconAndFreesItWithTheForm) {
    TFormDesign d = PanelDesign();
    d.IconModule = GetModuleHandleW(nullptr);
    d.IconName = L"TESTICON";
    // Declared outside the block, so that the handles can be tried again once the form is gone.
    HICON big, small;
    {
        TForm form(d);
        big = reinterpret_cast<HICON>(SendMessageW(form.Handle(), WM_GETICON, ICON_BIG, 0));
        small = reinterpret_cast<HICON>(SendMessageW(form.Handle(), WM_GETICON, ICON_SMALL, 0));
        ASSERT_NE(big, nullptr);
        ASSERT_NE(small, nullptr);
        ICONINFO ii{};
        ASSERT_TRUE(GetIconInfo(big, &ii));
        BITMAP bm{};
        GetObjectW(ii.hbmColor, sizeof bm, &bm);
        EXPECT_EQ(bm.bmWidth, 32);
        EXPECT_EQ(bm.bmHeight, 32);
        // GetIconInfo hands out copies of the icon's bitmaps, which the caller must delete; the
        // icon itself stays the form's.
        DeleteObject(ii.hbmColor);
        DeleteObject(ii.hbmMask);
    }
    ICONINFO ii{};
    EXPECT_FALSE(GetIconInfo(big, &ii)) << "the big icon went with the form";
    EXPECT_FALSE(GetIconInfo(small, &ii)) << "and the small one";
}

TEST_F(Form, PaintsItsColourDoubleBufferedIntoPictures) {
    TPicture pic = CaptureForm(*form);
    ASSERT_EQ(pic.Width, 204);
    ASSERT_EQ(pic.Height, 506);
    EXPECT_EQ(CountColour(pic, clSilver, RECT{0, 0, 204, 506}), 204 * 506);
    form->SetColor(clWhite);
    EXPECT_EQ(CaptureForm(*form).Pixel(100, 300), clWhite);
}

TEST_F(Form, ScrollBarShowsWhileTheRangeExceedsTheClientHeight) {
    auto& sb = form->VertScrollBar();
    // The limit is strict: 506 rows fit a client of 506, and 507 bring the bar. The last case
    // takes the bar away again after 5000 has shown it.
    const struct {
        int range;
        bool visible;
    } cases[] = {{0, false}, {400, false}, {506, false}, {507, true}, {5000, true}, {300, false}};
    for (const auto& c : cases) {
        sb.SetRange(c.range);
        EXPECT_EQ(sb.Visible(), c.visible) << "range " << c.range;
        EXPECT_EQ((GetWindowLongW(Hwnd(), GWL_STYLE) & WS_VSCROLL) != 0, c.visible) << "range " << c.range;
    }
    sb.SetRange(5000);
    EXPECT_EQ(form->ClientHeight(), 506) << "a vertical bar takes width only";
    sb.SetPosition(99999);
    EXPECT_EQ(sb.Position(), 5000 - 506);
    sb.SetPosition(-3);
    EXPECT_EQ(sb.Position(), 0);
    sb.SetPosition(2000);
    // Position 2000 is valid in 5000 rows, but with 1000 rows the last one is 1000 - 506 = 494, so
    // SetRange has to clamp just as SetPosition does.
    sb.SetRange(1000);
    EXPECT_EQ(sb.Position(), 1000 - 506) << "a smaller range pulls the position back";
}

TEST_F(Form, AChangeInvalidatesOnlyThatControlAfterScrolling) {
    form->VertScrollBar().SetRange(2000);
    auto* led = Add<TLed>(30, 150);
    for (int pos : {0, 100}) {
        form->VertScrollBar().SetPosition(pos);
        UpdateWindow(Hwnd());
        RECT r;
        ASSERT_FALSE(GetUpdateRect(Hwnd(), &r, FALSE)) << "all painted";
        led->SetStatus(!led->Status());
        ASSERT_TRUE(GetUpdateRect(Hwnd(), &r, FALSE));
        EXPECT_EQ(r.left, 30);
        EXPECT_EQ(r.top, 150 - pos);
        EXPECT_EQ(r.right, 47);
        EXPECT_EQ(r.bottom, 167 - pos);
    }
    UpdateWindow(Hwnd());
    led->SetTop(1500);  // off screen: nothing to repaint but where it was
    RECT r;
    ASSERT_TRUE(GetUpdateRect(Hwnd(), &r, FALSE));
    EXPECT_EQ(r.top, 50);
    EXPECT_EQ(r.bottom, 67);
}

// A control that counts its paints, to see which ones a paint visits.
class Counting : public TControl {
public:
    // 17 rows high: placed 18 rows apart, as the tests do, these controls leave one free row
    // between them. The indices expected in view depend on both numbers.
    Counting() : TControl(20, 17) {}
    bool OrderedAfterWindowless() const override { return false; }
    void Paint(HDC) override { ++paints; }
    int paints = 0;
};

TEST_F(Form, PaintDrawsOnlyTheControlsInTheUpdateArea) {
    std::vector<Counting*> all;
    for (int i = 0; i < 5000; ++i) all.push_back(Add<Counting>(10, i * 18));
    form->VertScrollBar().SetRange(5000 * 18);
    form->VertScrollBar().SetPosition(18 * 1000);
    UpdateWindow(Hwnd());
    // Adding and scrolling have painted some controls already; the counts start from zero so that
    // they show the one capture that follows.
    for (auto* c : all) c->paints = 0;
    CaptureForm(*form);
    int painted = 0;
    for (int i = 0; i < 5000; ++i) {
        // Both comparisons are strict, since a control's bottom row is exclusive. Control 999 ends
        // at 17999 and is out, 1000 starts at 18000, 1028 starts at 18504 and still meets the
        // view, 1029 starts at 18522, past 18506. That makes 29.
        bool visible = i * 18 + 17 > 18000 && i * 18 < 18000 + 506;
        EXPECT_EQ(all[i]->paints, visible ? 1 : 0) << "control " << i;
        painted += all[i]->paints;
    }
    EXPECT_EQ(painted, 29);
    // A tall control across the whole content is drawn too.
    auto* tall = Add<Counting>(50, 0);
    // It starts 18000 rows above the view and ends far below it, so a search that went by tops
    // near the scroll position would miss it.
    tall->SetHeight(5000 * 18);
    CaptureForm(*form);
    EXPECT_EQ(tall->paints, 1);
}

TEST_F(Form, TheControlsInViewAreThoseMeetingTheClientAreaAtTheScrollPosition) {
    std::vector<Counting*> all;
    for (int i = 0; i < 3000; ++i) all.push_back(Add<Counting>(10, i * 18));
    auto* outside = Add<Counting>(300, 0);  // right of the client area
    form->VertScrollBar().SetRange(3000 * 18);
    // At 17 control 0, which covers rows 0 to 16, has just left, and control 29 at 522 has entered
    // above row 523. The last position is past the end and is clamped to 54000 - 506 = 53494,
    // where control 2971 still shows its last row, 53494.
    const struct {
        int position;
        int first, last;  // indices in view
    } cases[] = {{0, 0, 28}, {17, 1, 29}, {18, 1, 29}, {18 * 1000 + 5, 1000, 1028}, {3000 * 18, 2971, 2999}};
    std::vector<TControl*> inView;
    for (const auto& c : cases) {
        form->VertScrollBar().SetPosition(c.position);
        form->ControlsInView(inView);
        // The whole list is compared, order included. At position 0 this also keeps out the
        // control at left 300, whose rows are in view but whose columns are not.
        std::vector<TControl*> expected(all.begin() + c.first, all.begin() + c.last + 1);
        EXPECT_EQ(inView, expected) << "position " << c.position;
    }
    EXPECT_EQ(std::find(inView.begin(), inView.end(), outside), inView.end());
    ShowWindow(Hwnd(), SW_HIDE);
    // The same vector is passed again while it still holds the last result, so the call must
    // replace its contents, not append to them.
    form->ControlsInView(inView);
    EXPECT_TRUE(inView.empty()) << "a hidden form shows nothing";
}

// A caller that keeps what ControlsInView found while the stamp holds must never miss a change
// of what is in view, a child grown into view without moving among them.
TEST_F(Form, TheViewStampChangesWithEverythingThatMayChangeTheControlsInView) {
    std::vector<Counting*> all;
    for (int i = 0; i < 100; ++i) all.push_back(Add<Counting>(10, i * 18));
    auto* zero = Add<Counting>(10, 5);
    zero->SetBounds(10, 5, 20, 0);  // no height: in view of nothing
    form->VertScrollBar().SetRange(100 * 18);
    UpdateWindow(Hwnd());
    const struct {
        const char* what;
        std::function<void()> change;
        bool changes;
    } cases[] = {
        {"a paint", [&] { RedrawWindow(Hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW); }, false},
        {"a child drawn anew", [&] { all[3]->Invalidate(); UpdateWindow(Hwnd()); }, false},
        {"the same bounds again", [&] { all[3]->SetBounds(10, 3 * 18, 20, 17); }, false},
        {"a scroll", [&] { form->VertScrollBar().SetPosition(18); }, true},
        {"a child grown without moving", [&] { zero->SetBounds(10, 5, 20, 17); }, true},
        {"a child widened without moving", [&] { zero->SetBounds(10, 5, 40, 17); }, true},
        {"a child moved", [&] { all[99]->SetTop(40); }, true},
        {"a child added", [&] { Add<Counting>(10, 60); }, true},
        {"a child deleted", [&] { delete all[5]; }, true},
        {"a taller client area", [&] { SetWindowPos(Hwnd(), nullptr, 0, 0, 300, 700, SWP_NOMOVE | SWP_NOZORDER); }, true},
        {"hidden", [&] { ShowWindow(Hwnd(), SW_HIDE); }, true},
        {"shown again", [&] { ShowWindow(Hwnd(), SW_SHOWNA); }, true},
    };
    for (const auto& c : cases) {
        const TForm::TViewStamp before = form->ViewStamp();
        c.change();
        EXPECT_EQ(form->ViewStamp() != before, c.changes) << c.what;
    }
}

TEST_F(Form, AStaleControlIsBroughtUpToDateBeforeItIsDrawn) {
    std::vector<Counting*> all;
    for (int i = 0; i < 100; ++i) all.push_back(Add<Counting>(10, i * 18));
    form->VertScrollBar().SetRange(100 * 18);
    UpdateWindow(Hwnd());
    std::vector<TControl*> brought;
    // The handler does not clear the stale flag itself. It records the order of the calls and
    // checks that the control has not been painted since the last reset.
    form->OnBringUpToDate = [&](TControl& c) {
        brought.push_back(&c);
        EXPECT_EQ(static_cast<Counting&>(c).paints, 0) << "brought up to date after it was drawn";
    };
    auto reset = [&] {
        brought.clear();
        for (auto* c : all) c->paints = 0;
    };
    // The cases build on each other, as the scroll position carries over. The first runs at 0,
    // with controls 0 to 28 in view, so 50 is left alone. The second scrolls to 720, which shows
    // 40 to 68: 50 is brought up to date and 99 is not. The last draws control 7 while it is
    // scrolled out of view, and its stale neighbour 8 stays as it is.
    const struct {
        const char* path;
        std::function<void()> draw;
        std::vector<int> stale, expected;
    } cases[] = {
        {"window paint", [&] { InvalidateRect(Hwnd(), nullptr, FALSE); UpdateWindow(Hwnd()); }, {1, 3, 50}, {1, 3}},
        {"scrolled into view", [&] { form->VertScrollBar().SetPosition(40 * 18); UpdateWindow(Hwnd()); }, {50, 99}, {50}},
        {"picture of the form", [&] { CaptureForm(*form); }, {41, 60, 2}, {41, 60}},
        {"picture of a control", [&] { CaptureControl(*all[7]); }, {7, 8}, {7}},
    };
    for (const auto& c : cases) {
        // Paint counts left from the case before would make the handler's check for zero fail.
        reset();
        for (int i : c.stale) all[i]->MarkStale();
        c.draw();
        std::vector<TControl*> expected;
        for (int i : c.expected) expected.push_back(all[i]);
        EXPECT_EQ(brought, expected) << c.path;
        for (int i : c.expected) EXPECT_FALSE(all[i]->Stale()) << c.path << " " << i;
        // Controls outside the view keep their flag, which is right, but control 50 of the first
        // case would then be stale in the next ones without being listed there.
        for (auto* ctl : all) ctl->ClearStale();
    }
    // Drawn again: nothing is stale any more, nothing is brought up to date twice.
    reset();
    CaptureForm(*form);
    EXPECT_TRUE(brought.empty());
}

TEST(FormPaint, AClientAreaThatGrowsIsDrawnWhole) {
    TFormDesign d = PanelDesign();
    d.BorderStyle = bsSizeable;
    TForm form(d);
    form.Show();
    auto* led = form.InsertControl(std::make_unique<TLed>());
    led->SetBounds(180, 480, 17, 17);
    led->SetStatus(true);
    CaptureForm(form);  // the first paint, at the designed size
    RECT w;
    GetWindowRect(form.Handle(), &w);
    SetWindowPos(form.Handle(), nullptr, 0, 0, w.right - w.left + 300, w.bottom - w.top + 200,
                 SWP_NOMOVE | SWP_NOZORDER);
    led->SetBounds(450, 650, 17, 17);
    const TPicture pic = CaptureForm(form);
    ASSERT_GE(pic.Width, 500);
    ASSERT_GE(pic.Height, 700);
    EXPECT_EQ(pic.Pixel(458, 658), clLime);
    EXPECT_EQ(pic.Pixel(pic.Width - 2, pic.Height - 2), clSilver);
    form.Close();
}

TEST_F(Form, CloseAsksThenHidesFreesOrKeepsTheForm) {
    // The two outcomes are read at different times: visible right after WM_CLOSE, freed after the
    // queue has been pumped. That is why caFree has both true: the form is not hidden first, it
    // stays on screen until its release is delivered.
    const struct {
        bool allow;
        TCloseAction action;
        bool visible, freed, onCloseCalled;
    } cases[] = {
        {false, TCloseAction::caHide, true, false, false},
        {true, TCloseAction::caHide, false, false, true},
        {true, TCloseAction::caNone, true, false, true},
        {true, TCloseAction::caFree, true, true, true},
    };
    for (const auto& c : cases) {
        auto* f = new TForm(PanelDesign());
        f->Show();
        HWND h = f->Handle();
        int queries = 0, closes = 0;
        // The query comes first with canClose already true, so a handler that does nothing lets
        // the form close. A refusal ends the matter there, and OnClose is not called.
        f->OnCloseQuery = [&](TObject* s, bool& canClose) {
            EXPECT_EQ(s, f);
            EXPECT_TRUE(canClose);
            canClose = c.allow;
            ++queries;
        };
        f->OnClose = [&](TObject*, TCloseAction& action) {
            EXPECT_EQ(action, TCloseAction::caHide);
            action = c.action;
            ++closes;
        };
        // The close box and Alt+F4 arrive as WM_CLOSE.
        SendMessageW(h, WM_CLOSE, 0, 0);
        EXPECT_EQ(queries, 1);
        EXPECT_EQ(closes, c.onCloseCalled ? 1 : 0);
        EXPECT_TRUE(Alive(h)) << "freeing waits for the message queue";
        EXPECT_EQ(IsWindowVisible(h) != FALSE, c.visible);
        Application.ProcessMessages();
        EXPECT_EQ(Alive(h), !c.freed);
        // With caFree the pump has already deleted the form, and a second delete would be an
        // error; in the other cases the test still owns it.
        if (!c.freed) delete f;
    }
}

TEST_F(Form, TheSystemMenusCloseGoesThroughClose) {
    int queries = 0;
    form->OnCloseQuery = [&](TObject*, bool& canClose) {
        ++queries;
        canClose = false;
    };
    // The default handling of SC_CLOSE sends WM_CLOSE, so the query must run once on this route
    // too.
    SendMessageW(Hwnd(), WM_SYSCOMMAND, SC_CLOSE, 0);  // the close box and Alt+F4
    EXPECT_EQ(queries, 1);
    EXPECT_TRUE(form->Visible());
    // With neither handler set nothing can refuse, and the action stays at its starting value,
    // caHide.
    form->OnCloseQuery = nullptr;
    form->Close();
    EXPECT_FALSE(form->Visible()) << "hidden by default";
    form->Show();
    EXPECT_TRUE(form->Visible());
}

TEST_F(Form, ReleaseInsideAHandlerWaitsForTheOutermostHandler) {
    auto* f = new TForm(PanelDesign());
    HWND h = f->Handle();
    bool aliveAfterNestedPump = false;
    std::wstring captionAfterPump;
    // The handler goes on using the form after the nested pump, so the release has to be put off
    // while a handler is running. The form is then deleted as the outermost one returns, with no
    // further pump, and the result 5 must still reach the sender.
    f->SetMessageHandler(WM_USER + 1, [&](TMessage& m) {
        f->Release();
        // A nested pump delivers the release message while this handler still runs.
        Application.ProcessMessages();
        aliveAfterNestedPump = Alive(h);
        captionAfterPump = f->Caption();
        m.Result = 5;
    });
    EXPECT_EQ(SendMessageW(h, WM_USER + 1, 0, 0), 5);
    EXPECT_TRUE(aliveAfterNestedPump);
    EXPECT_EQ(captionAfterPump, L"Panel");
    EXPECT_FALSE(Alive(h)) << "deleted when the handler returned";
}

TEST_F(Form, CloseWithCaFreeDispatchedByANestedPumpIsDeferred) {
    auto* f = new TForm(PanelDesign());
    HWND h = f->Handle();
    f->OnClose = [](TObject*, TCloseAction& a) { a = TCloseAction::caFree; };
    int handled = 0;
    f->SetMessageHandler(WM_USER, [&](TMessage&) {
        PostMessageW(h, WM_CLOSE, 0, 0);
        Application.ProcessMessages();  // runs Close, then the release
        Application.ProcessMessages();
        EXPECT_TRUE(Alive(h));
        ++handled;
    });
    // Posted, not sent, so that the handler itself runs inside a pump: the outer pump calls the
    // handler, whose own pump runs Close. The deletion has to wait for the first of these levels,
    // not the innermost.
    PostMessageW(h, WM_USER, 0, 0);
    Application.ProcessMessages();
    EXPECT_EQ(handled, 1);
    EXPECT_FALSE(Alive(h));
}

TEST_F(Form, MessagesForAFreedFormAreHarmless) {
    auto* f = new TForm(PanelDesign());
    HWND h = f->Handle();
    int calls = 0;
    f->SetMessageHandler(WM_USER, [&](TMessage&) { ++calls; });
    PostMessageW(h, WM_USER, 0, 0);
    PostMessageW(h, WM_USER + 1, 0, 0);
    // Release is still pending when the form is deleted directly. The pump must not act on it, or
    // the form would be deleted twice. Posted messages go with their window, so the counter stays
    // at 0.
    f->Release();
    delete f;  // freed before any of them arrives
    Application.ProcessMessages();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(SendMessageW(h, WM_USER, 0, 0), 0);
}

TEST_F(Form, AFormFreedByItsOwnHandlerIsNotTouchedAgain) {
    auto* f = new TForm(PanelDesign());
    HWND h = f->Handle();
    // Unlike Release, delete takes effect at once, while the form's own dispatch is still on the
    // stack. After the handler returns, that code must not read or write a member.
    f->SetMessageHandler(WM_USER, [&](TMessage&) { delete f; });
    SendMessageW(h, WM_USER, 0, 0);
    EXPECT_FALSE(Alive(h));
}

TEST_F(Form, MessageHandlersComeFirstAndSetTheResult) {
    int closeQueries = 0;
    form->OnCloseQuery = [&](TObject*, bool&) { ++closeQueries; };
    std::vector<UINT> seen;
    for (UINT msg : {UINT{WM_USER}, UINT{WM_USER + 1}, UINT{WM_CLOSE}, UINT{0x7FFF}})
        form->SetMessageHandler(msg, [&seen, msg](TMessage& m) {
            EXPECT_EQ(m.Msg, msg);
            EXPECT_EQ(m.WParam, 11u);
            EXPECT_EQ(m.LParam, 22);
            m.Result = 1000 + msg;
            seen.push_back(msg);
        });
    EXPECT_EQ(SendMessageW(Hwnd(), WM_USER, 11, 22), 1000 + WM_USER);
    EXPECT_EQ(SendMessageW(Hwnd(), WM_USER + 1, 11, 22), 1000 + WM_USER + 1);
    EXPECT_EQ(SendMessageW(Hwnd(), 0x7FFF, 11, 22), 1000 + 0x7FFF);
    SendMessageW(Hwnd(), WM_CLOSE, 11, 22);
    EXPECT_EQ(closeQueries, 0) << "the handler took WM_CLOSE";
    EXPECT_TRUE(form->Visible());
    EXPECT_EQ(seen.size(), 4u);

    // A handler may replace itself while it runs.
    int second = 0;
    // The function that is running gets replaced, so the form must keep it alive until it returns.
    // The first message installs the new handler and the second reaches it, which leaves the count
    // at 1.
    form->SetMessageHandler(WM_USER, [&](TMessage&) {
        form->SetMessageHandler(WM_USER, [&](TMessage&) { ++second; });
    });
    SendMessageW(Hwnd(), WM_USER, 0, 0);
    SendMessageW(Hwnd(), WM_USER, 0, 0);
    EXPECT_EQ(second, 1);
}

TEST_F(Form, ProcessMessagesDispatchesEverythingWaitingThenReturns) {
    std::vector<WPARAM> order;
    form->SetMessageHandler(WM_USER + 1, [&](TMessage& m) { order.push_back(m.WParam); });
    for (WPARAM i = 1; i <= 3; ++i) PostMessageW(Hwnd(), WM_USER + 1, i, 0);
    Application.ProcessMessages();
    EXPECT_EQ(order, (std::vector<WPARAM>{1, 2, 3}));
    // PM_NOREMOVE looks without taking: a FALSE here means that the pump left none of the three
    // behind.
    MSG msg;
    EXPECT_FALSE(PeekMessageW(&msg, Hwnd(), WM_USER + 1, WM_USER + 1, PM_NOREMOVE));
}

TEST_F(Form, F1RunsOnHelpThenTheApplicationsHelp) {
    // The application's help runs when OnHelp returns true and also leaves callHelp true; either
    // one false stops it. Without a handler it runs as well.
    const struct {
        bool hasHandler, result, keepCallHelp;
        int appCalls;
    } cases[] = {
        {false, false, false, 1},
        {true, true, true, 1},
        {true, true, false, 0},
        {true, false, true, 0},
    };
    for (const auto& c : cases) {
        for (bool viaWmHelp : {false, true}) {
            int appCalls = 0, handlerCalls = 0;
            Application.OnHelp = [&](int context) {
                EXPECT_EQ(context, 77);
                ++appCalls;
            };
            form->OnHelp = nullptr;
            if (c.hasHandler)
                form->OnHelp = [&](uint16_t command, intptr_t data, bool& callHelp) {
                    EXPECT_EQ(command, HELP_CONTEXT);
                    EXPECT_EQ(data, 77);
                    EXPECT_TRUE(callHelp);
                    callHelp = c.keepCallHelp;
                    ++handlerCalls;
                    return c.result;
                };
            if (viaWmHelp) {
                // The context in the message is 0, yet 77 is expected: the number comes from the
                // form's HelpContext, not from HELPINFO.
                HELPINFO hi{sizeof hi, HELPINFO_WINDOW, 0, Hwnd(), 0, {0, 0}};
                SendMessageW(Hwnd(), WM_HELP, 0, reinterpret_cast<LPARAM>(&hi));
            } else {
                // Key sends both the press and the release of F1, so the single call expected
                // below also shows that help does not run twice.
                Key(VK_F1);
            }
            EXPECT_EQ(handlerCalls, c.hasHandler ? 1 : 0);
            EXPECT_EQ(appCalls, c.appCalls) << "handler " << c.hasHandler << " result " << c.result << " keep "
                                            << c.keepCallHelp << " WM_HELP " << viaWmHelp;
        }
    }
    // Application outlives the test, and the hook refers to a counter that is already out of
    // scope; a later F1 would write through a dead reference.
    Application.OnHelp = nullptr;
    Application.HelpContext(5);  // no help file, no hook: nothing happens
}

TEST_F(Form, AnExceptionInOnCreateIsShownInTheStandardErrorBox) {
    EXPECT_EQ(Application.Title, L"platform_forms") << "the module's base name";
    bool after = false;
    form->OnCreate = [&](TObject*) {
        throw Exception(L"Component table is damaged");
        after = true;
    };
    {
        testhost::MessageBoxes boxes;
        // The exception must end inside DoCreate, which shows the box and returns normally. Were
        // it to pass through, the test would stop here.
        form->DoCreate();
        // An ASSERT, since the next lines index the first box.
        ASSERT_EQ(boxes.Seen().size(), 1u);
        const testhost::MessageBoxSeen seen = boxes.Seen()[0];
        EXPECT_EQ(seen.Caption, Application.Title);
        EXPECT_EQ(seen.Owner, Hwnd());
        EXPECT_EQ(seen.Text, L"Component table is damaged");
        EXPECT_TRUE(seen.Shows(L"OK"));
    }
    EXPECT_FALSE(after);
    EXPECT_TRUE(Alive(Hwnd())) << "the form stays";

    int created = 0;
    form->OnCreate = [&](TObject* s) {
        EXPECT_EQ(s, form.get());
        ++created;
    };
    form->DoCreate();
    EXPECT_EQ(created, 1);
}

TEST(Application, ShowExceptionUsesTheTitle) {
    // Application is shared by the tests, and another one expects the module's name as its title,
    // so the old title is kept and put back.
    const std::wstring title = Application.Title;
    Application.Title = L"Own title";
    {
        testhost::MessageBoxes boxes;
        Application.ShowException(ERangeError(), nullptr);
        ASSERT_EQ(boxes.Seen().size(), 1u);
        EXPECT_EQ(boxes.Seen()[0].Caption, L"Own title");
        EXPECT_EQ(boxes.Seen()[0].Text, L"Range check error");
    }
    Application.Title = title;
}

// ---- pictures ----

TEST_F(Form, WindowPictureHasTheFrameAroundTheClientArea) {
    auto* led = Add<TLed>(20, 20);
    led->SetStatus(true);
    TPicture win = CaptureFramedForm(*form);
    RECT w;
    GetWindowRect(Hwnd(), &w);
    ASSERT_EQ(win.Width, w.right - w.left);
    ASSERT_EQ(win.Height, w.bottom - w.top);
    POINT origin{0, 0};
    ClientToScreen(Hwnd(), &origin);
    int ox = origin.x - w.left, oy = origin.y - w.top;
    ASSERT_GT(oy, 10) << "a caption above the client area";
    EXPECT_EQ(win.Pixel(ox + 28, oy + 28), clLime) << "the LED where the client area is";
    EXPECT_EQ(win.Pixel(ox + 100, oy + 300), clSilver);
    int silverInCaption = CountColour(win, clSilver, RECT{ox, oy / 2 - 2, ox + 150, oy / 2 + 2});
    EXPECT_LT(silverInCaption, 150 * 4) << "the caption bar is drawn";

    // With the scroll bar: the client area is narrower, the bar drawn beside it.
    form->VertScrollBar().SetRange(2000);
    form->VertScrollBar().SetPosition(10);
    TPicture scrolled = CaptureFramedForm(*form);
    const int cw = form->ClientWidth();
    EXPECT_EQ(cw, 204 - GetSystemMetrics(SM_CXVSCROLL));
    EXPECT_EQ(scrolled.Pixel(ox + 28, oy + 18), clLime) << "the LED, 10 pixels higher";
    EXPECT_LT(CountColour(scrolled, clSilver, RECT{ox + cw, oy, ox + 204, oy + 506}), 17 * 506 / 2);
    scrolled.SaveToPng(L"platform-window-scrolled.png");
}

TEST(Picture, PngFileIsWritten) {
    TPicture pic;
    pic.Width = 3;
    pic.Height = 2;
    // Stored as 0xRRGGBB, rows from the top, while Pixel returns a COLORREF with red in the low
    // byte: 0xFF0000 at the start comes back as RGB(255, 0, 0), which is 0x0000FF.
    pic.Pixels = {0xFF0000, 0x00FF00, 0x0000FF, 0, 0xFFFFFF, 0x808080};
    EXPECT_EQ(pic.Pixel(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(pic.Pixel(2, 0), RGB(0, 0, 255));
    ASSERT_TRUE(pic.SaveToPng(L"tiny.png"));
    std::ifstream in("tiny.png", std::ios::binary);
    char sig[8] = {};
    in.read(sig, 8);
    // The length is given because the signature is compared as eight raw bytes; the file is opened
    // as binary so that its line ends are not translated.
    EXPECT_EQ(std::string(sig, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    // Saving reports failure by its result: a picture without pixels is refused, and a folder that
    // does not exist is not created.
    EXPECT_FALSE(TPicture{}.SaveToPng(L"empty.png"));
    EXPECT_FALSE(pic.SaveToPng(L"no\\such\\folder\\x.png"));
}

// The panel with one control of each kind, saved for people to look at.
TEST(Picture, InstrumentPanelWithOneOfEachControl) {
    TFormDesign d = PanelDesign();
    d.Caption = L"Instruments";
    d.ClientHeight = 236;
    TForm form(d);
    auto add = [&](auto control, int left, int top) {
        auto* c = form.InsertControl(std::move(control));
        c->SetLeft(left);
        c->SetTop(top);
        return c;
    };
    auto label = [&](const wchar_t* text, int left, int top) {
        auto* l = add(std::make_unique<TLabel>(), left, top);
        l->SetCaption(text);
        return l;
    };
    label(L"Speed", 8, 6);
    auto* dial = add(std::make_unique<TDial>(), 8, 20);
    dial->SetPointerShape(psTriangle);
    dial->SetPointerColorOn(clRed);
    dial->SetColor(0xD8D8D8);
    dial->SetPosition(65);

    label(L"Run", 96, 22);
    auto* on = add(std::make_unique<TLed>(), 72, 20);
    on->SetStatus(true);
    label(L"Fault", 96, 46);
    auto* off = add(std::make_unique<TLed>(), 72, 44);
    off->SetColorOn(clRed);
    off->SetColorOff(0x000080);

    label(L"Digit", 140, 6);
    auto* digits = add(std::make_unique<TSegmentDisplay>(), 140, 20);
    digits->SetColor(clBlack);
    digits->SetSegmentLitColor(clRed);
    digits->SetSegmentUnlitColor(0x000040);
    auto* digit = digits->Digits().Add();
    digit->SetUseDP(true);
    digit->SetText(std::wstring(L"8") + DecimalSeparator());

    auto* vbar = add(std::make_unique<TBarGraph>(), 178, 20);
    vbar->SetOrientation(pbVertical);
    vbar->SetBounds(178, 20, 17, 150);
    vbar->SetPosition(70);
    vbar->SetState(pbsError);

    auto* box = add(std::make_unique<TCheckBox>(), 8, 82);
    box->SetCaption(L"Enabled");
    box->SetChecked(true);

    label(L"Level  60 %", 8, 108);
    auto* bar = add(std::make_unique<TBarGraph>(), 8, 124);
    bar->SetWidth(160);
    bar->SetPosition(60);

    auto* latch = add(std::make_unique<TPushButton>(), 8, 156);
    latch->SetBounds(8, 156, 76, 26);
    latch->SetCaption(L"Latch");
    latch->SetGroupIndex(1);
    latch->SetAllowAllUp(true);
    latch->SetDown(true);
    auto* push = add(std::make_unique<TPushButton>(), 92, 156);
    push->SetBounds(92, 156, 76, 26);
    push->SetCaption(L"Push");

    label(L"U = 12.5 V", 8, 196);
    label(L"I = 0.333333333333333 A", 8, 214);

    form.Show();
    UpdateWindow(form.Handle());
    TPicture client = CaptureForm(form);
    EXPECT_EQ(client.Width, 204);
    EXPECT_EQ(client.Pixel(80, 28), clLime) << "the lit LED";
    EXPECT_EQ(client.Pixel(80, 52), client.Pixel(2, 2)) << "the unlit LED is hollow";
    EXPECT_EQ(client.Pixel(80, 45), 0x000033u) << "its ring, a shade of its unlit colour";
    EXPECT_EQ(client.Pixel(186, 160), RGB(0xFF, 0, 0)) << "the bar in error";
    TPicture window = CaptureFramedForm(form);
    EXPECT_TRUE(window.SaveToPng(L"platform-controls.png"));
    EXPECT_TRUE(client.SaveToPng(L"platform-controls-client.png"));
}

}  // namespace

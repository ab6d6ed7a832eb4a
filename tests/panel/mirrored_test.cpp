// A host whose main window is mirrored: the panel is laid out from its right edge, drawn so, and
// reached there by the pointer and by accessibility clients, while its own coordinates, its Tab
// order and its accessibility tree stay those of a panel beside a host that is not. And a host
// language that reads right to left: the texts, the tip and the typing field read so.
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "hostkit/picture.h"
#include "hostkit/pump.h"
#include "platform/controls/check_box.h"
#include "platform/controls/dial.h"
#include "platform/controls/progress_bar.h"
#include "platform/controls/seven_segment.h"
#include "tests/panel/panel_fixture.h"
#include "tests/support/acc_client.h"
#include "tests/support/panel_host.h"

using namespace testhost;
using namespace platform;

namespace {

// What one panel shows of itself, the same way for a plain and a mirrored host.
struct PanelView {
    std::vector<RECT> bounds;  // every child's place in the panel's own coordinates
    std::vector<AccNode> nodes;
    std::vector<int> tabOrder;  // child positions the focus visits, Tab after Tab
    RECT clientOnScreen{};
    hostkit::TPicture screen;
};

bool SameTree(const AccNode& a, const AccNode& b) {
    return a.Id == b.Id && a.Role == b.Role && a.State == b.State && a.Name == b.Name && a.Value == b.Value &&
           a.DefaultAction == b.DefaultAction;
}

// A rectangle of the client area as the screen shows it, one row of pixels after the other.
std::vector<COLORREF> Pixels(const hostkit::TPicture& p, const RECT& client) {
    std::vector<COLORREF> out;
    for (int y = client.top; y < client.bottom; ++y)
        for (int x = client.left; x < client.right; ++x) out.push_back(p.ClientPixel(x, y));
    return out;
}

// The same rectangle seen in a mirror: each row read from its right end.
std::vector<COLORREF> MirroredPixels(const hostkit::TPicture& p, const RECT& client) {
    std::vector<COLORREF> out;
    for (int y = client.top; y < client.bottom; ++y)
        for (int x = client.right - 1; x >= client.left; --x) out.push_back(p.ClientPixel(x, y));
    return out;
}

// The client x from which pixels of `color` run along one row of a client rectangle, and the x
// where they stop.
std::pair<int, int> ColorRun(const hostkit::TPicture& p, const RECT& r, int y, COLORREF color) {
    int from = -1, to = -1;
    for (int x = r.left; x < r.right; ++x)
        if (p.ClientPixel(x, y) == color) {
            if (from < 0) from = x;
            to = x + 1;
        }
    return {from, to};
}

// A press and release of the left button at a point of the screen, at the client point the
// system makes of it for `window` (a mirrored window counts from its right edge).
void ClickAt(HWND window, POINT screen) {
    ScreenToClient(window, &screen);
    const LPARAM at = MAKELPARAM(screen.x, screen.y);
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(window, WM_LBUTTONUP, 0, at);
}

class Mirrored : public PanelTest {
protected:
    enum { kSwitch, kLamp, kKnob, kDigit, kLevel };

    void SetUp() override {
        PanelTest::SetUp();
        Add(KindCheckBox, Visual(0, 1));
        Add(KindLed, Visual(0, 0, 0xFF));
        Add(KindDial, Visual(0, 10, 0xC0FFC0, 0, 0, false, L"V"));
        Add(KindSegments, Visual(0, 0, 0xFF));
        Add(KindBar, Visual(0, 100, 0xA000));
    }

    void MirrorHost(bool on) {
        const LONG ex = GetWindowLongW(host.Handle(), GWL_EXSTYLE);
        SetWindowLongW(host.Handle(), GWL_EXSTYLE, on ? ex | WS_EX_LAYOUTRTL : ex & ~WS_EX_LAYOUTRTL);
    }

    // Opens the panel, gives the digit and the bar something to show, and reads it all.
    PanelView OpenAndLook() {
        PanelView v;
        TFenVarnodelt* panel = Open();
        ControlOf<TSegmentDisplay>(*panel, kDigit)->SetText(L"7.");
        ControlOf<TBarGraph>(*panel, kLevel)->SetPosition(30);
        for (int p = 0; p < panel->ControlCount(); ++p) v.bounds.push_back(panel->Controls(p)->BoundsRect());
        PumpFor(300);
        {
            AccClient client(panel->Handle());
            EXPECT_TRUE(client.Connected());
            client.Run([&](IAccessible& a) { v.nodes = ReadChildren(a); });
        }
        RECT c;
        GetClientRect(panel->Handle(), &c);
        MapWindowPoints(panel->Handle(), nullptr, reinterpret_cast<POINT*>(&c), 2);
        v.clientOnScreen = c;
        v.screen = hostkit::CaptureScreenArea(panel->Handle());
        SetFocus(panel->Handle());
        for (int k = 0; k < 6; ++k) {
            SendMessageW(panel->Handle(), WM_KEYDOWN, VK_TAB, 1);
            for (int p = 0; p < panel->ControlCount(); ++p)
                if (panel->Controls(p) == panel->FocusedControl()) v.tabOrder.push_back(p);
        }
        return v;
    }

    // The panel gone and the module as at the start; the circuit stays.
    void Close() {
        delete FenVarnodelt;
        PumpFor(50);
        PanelTest::SetUp();
    }
};

TEST_F(Mirrored, APanelBesideAMirroredHostIsItsPlainPanelSeenInAMirror) {
    const PanelView plain = OpenAndLook();
    ASSERT_FALSE(FenVarnodelt->Mirrored());
    Close();
    MirrorHost(true);
    const PanelView mirrored = OpenAndLook();
    ASSERT_TRUE(FenVarnodelt->Mirrored());
    EXPECT_TRUE(GetWindowLongW(FenVarnodelt->Handle(), GWL_EXSTYLE) & WS_EX_LAYOUTRTL);

    // The layout in the panel's own coordinates, Tab order and accessibility tree: unchanged.
    ASSERT_EQ(mirrored.bounds.size(), plain.bounds.size());
    for (size_t p = 0; p < plain.bounds.size(); ++p) EXPECT_TRUE(EqualRect(&mirrored.bounds[p], &plain.bounds[p])) << p;
    EXPECT_EQ(mirrored.tabOrder, plain.tabOrder);
    EXPECT_FALSE(plain.tabOrder.empty());
    ASSERT_EQ(mirrored.nodes.size(), plain.nodes.size()) << Describe(mirrored.nodes);
    for (size_t k = 0; k < plain.nodes.size(); ++k) EXPECT_TRUE(SameTree(mirrored.nodes[k], plain.nodes[k])) << k;

    // On the screen a child placed at left x with width w sits at (width - x - w).
    const int width = plain.clientOnScreen.right - plain.clientOnScreen.left;
    ASSERT_EQ(mirrored.clientOnScreen.right - mirrored.clientOnScreen.left, width);
    for (size_t k = 0; k < plain.nodes.size(); ++k) {
        const RECT& was = plain.nodes[k].Location;
        const RECT& is = mirrored.nodes[k].Location;
        const long x = was.left - plain.clientOnScreen.left, w = was.right - was.left;
        EXPECT_EQ(is.left - mirrored.clientOnScreen.left, width - x - w) << Describe({mirrored.nodes[k]});
        EXPECT_EQ(is.right - is.left, w) << k;
        EXPECT_EQ(is.top - mirrored.clientOnScreen.top, was.top - plain.clientOnScreen.top) << k;
        EXPECT_EQ(is.bottom - is.top, was.bottom - was.top) << k;
    }

    // Drawn mirrored: the bar fills from the right; the digit is not mirrored, or a 7 would read
    // otherwise; the On/Off button is black where it now sits, not where it sat.
    auto physical = [&](const RECT& r) { return RECT{width - r.right, r.top, width - r.left, r.bottom}; };
    TFenVarnodelt* panel = FenVarnodelt;
    auto place = [&](TControl* c) {
        for (int p = 0; p < panel->ControlCount(); ++p)
            if (panel->Controls(p) == c) return plain.bounds[static_cast<size_t>(p)];
        return RECT{};
    };
    const RECT bar = place(ControlOf<TBarGraph>(*panel, kLevel));
    const RECT digit = place(ControlOf<TSegmentDisplay>(*panel, kDigit));
    // The system mirrors a line by its points: a pixel off at most.
    const int row = (bar.top + bar.bottom) / 2;
    const auto [plainFrom, plainTo] = ColorRun(plain.screen, bar, row, 0xA000);
    const auto [mirrorFrom, mirrorTo] = ColorRun(mirrored.screen, physical(bar), row, 0xA000);
    EXPECT_GT(plainTo - plainFrom, 20);
    EXPECT_EQ(mirrorTo - mirrorFrom, plainTo - plainFrom);
    EXPECT_LE(std::abs(mirrorFrom - (width - plainTo)), 1) << mirrorFrom << " " << plainTo;
    EXPECT_EQ(Pixels(mirrored.screen, physical(digit)), Pixels(plain.screen, digit));
    EXPECT_NE(MirroredPixels(plain.screen, digit), Pixels(plain.screen, digit));  // a 7 is not its mirror
    const RECT am = place(panel->AM);
    const POINT inAM{(am.left + am.right) / 2, am.top + 3};
    EXPECT_EQ(mirrored.screen.ClientPixel(width - 1 - inAM.x, inAM.y), plain.screen.ClientPixel(inAM.x, inAM.y));
    // A point of the button's plain place that its mirrored place does not cover (the panel's
    // width, fitted to its caption, decides how far they overlap).
    const RECT amMirrored = physical(am);
    const long freeX = am.right - 3 >= amMirrored.right ? am.right - 3 : am.left + 2;
    ASSERT_TRUE(freeX < amMirrored.left || freeX >= amMirrored.right);
    EXPECT_EQ(mirrored.screen.ClientPixel(freeX, inAM.y), ColorToRGB(clSilver));
}

TEST_F(Mirrored, APressAndAnAccessibleHitTestReachTheControlWhereItIsSeen) {
    MirrorHost(true);
    TFenVarnodelt* panel = Open();
    PumpFor(300);
    auto* box = ControlOf<TCheckBox>(*panel, kSwitch);
    RECT r = box->BoundsRect();
    MapWindowPoints(panel->Handle(), nullptr, reinterpret_cast<POINT*>(&r), 2);
    // The box itself, at the control's right end now; its unmirrored place is another control's.
    const POINT boxOnScreen{r.right - 7, (r.top + r.bottom) / 2};
    long hit = -1;
    {
        AccClient client(panel->Handle());
        ASSERT_TRUE(client.Connected());
        std::vector<AccNode> nodes;
        client.Run([&](IAccessible& a) {
            nodes = ReadChildren(a);
            VARIANT v;
            VariantInit(&v);
            if (SUCCEEDED(a.accHitTest(boxOnScreen.x, boxOnScreen.y, &v)) && v.vt == VT_I4) hit = v.lVal;
        });
        EXPECT_EQ(hit, ChildNamed(nodes, box->Caption())) << Describe(nodes);
    }
    // A press where the box is seen reaches it (it takes the focus); one beside it, or at its
    // unmirrored place, reaches nothing.
    RECT client;
    GetClientRect(panel->Handle(), &client);
    MapWindowPoints(panel->Handle(), nullptr, reinterpret_cast<POINT*>(&client), 2);
    struct Press {
        POINT at;
        bool reaches;
    } presses[] = {{POINT{client.left + box->Left() + 7, boxOnScreen.y}, false},
                   {POINT{r.left - 20, boxOnScreen.y}, false},
                   {boxOnScreen, true}};
    for (const Press& p : presses) {
        panel->SetFocusedControl(nullptr);
        ClickAt(panel->Handle(), p.at);
        EXPECT_EQ(panel->FocusedControl() == box, p.reaches) << p.at.x;
    }
}

// Widened, a mirrored panel's columns run from its right edge: the first column on the right, and
// a press where a control of another column is seen reaches it.
TEST_F(Mirrored, AWidenedPanelsFirstColumnStandsOnTheRight) {
    for (int k = 0; k < 40; ++k) Add(KindLed, Visual(0, 0, 0xFF));
    const int last = Add(KindCheckBox, Visual(0, 0));
    MirrorHost(true);
    TFenVarnodelt* panel = Open();
    RECT w{};
    GetWindowRect(panel->Handle(), &w);
    SetWindowPos(panel->Handle(), nullptr, w.left, w.top, 3 * (w.right - w.left), w.bottom - w.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    PumpFor(300);
    auto* first = ControlOf<TCheckBox>(*panel, kSwitch);
    auto* box = dynamic_cast<TCheckBox*>(panel->ComponentControls(last).Control);
    ASSERT_NE(box, nullptr);
    ASSERT_GT(box->Left(), first->Left()) << "in a later column";
    RECT a = first->BoundsRect(), b = box->BoundsRect();
    MapWindowPoints(panel->Handle(), nullptr, reinterpret_cast<POINT*>(&a), 2);
    MapWindowPoints(panel->Handle(), nullptr, reinterpret_cast<POINT*>(&b), 2);
    EXPECT_GT(a.left, b.right) << "the first column right of the later one on the screen";
    panel->VertScrollBar().SetPosition(panel->VertScrollBar().Range());
    PumpFor(50);
    b = box->BoundsRect();
    b.top -= panel->VertScrollBar().Position();
    b.bottom -= panel->VertScrollBar().Position();
    MapWindowPoints(panel->Handle(), nullptr, reinterpret_cast<POINT*>(&b), 2);
    const bool was = box->Checked();
    ClickAt(panel->Handle(), POINT{b.right - 7, (b.top + b.bottom) / 2});
    EXPECT_NE(box->Checked(), was);
}

// Beside a mirrored host a search's letters hang from the found control's right edge on the
// screen, where its line begins when read right to left.
TEST_F(Mirrored, ASearchsTipHangsFromTheRightEdgeOfTheControlItFound) {
    MirrorHost(true);
    TFenVarnodelt* panel = Open();
    PumpFor(300);
    auto* box = ControlOf<TCheckBox>(*panel, kSwitch);
    SetFocus(panel->Handle());
    for (wchar_t c : box->Caption()) SendMessageW(panel->Handle(), WM_CHAR, c, 1);
    ASSERT_EQ(panel->FocusedControl(), box) << "typed " << testing::PrintToString(box->Caption());
    const HWND tip = FindTextTip(panel->Handle());
    ASSERT_NE(tip, nullptr);
    ASSERT_TRUE(IsWindowVisible(tip));
    RECT r = box->BoundsRect();
    MapWindowPoints(panel->Handle(), nullptr, reinterpret_cast<POINT*>(&r), 2);
    RECT t;
    GetWindowRect(tip, &t);
    EXPECT_NEAR(t.right, std::max(r.left, r.right), 2);
    EXPECT_NEAR(t.top, r.bottom + 2, 2);
}

// Arabic and Hebrew, beside a host that is not mirrored: the layout stays, the texts read right
// to left, a number with its unit stays left to right, and the typing field holds the value so
// and reads it back.
TEST_F(Mirrored, ARightToLeftLanguageReadsSoWithoutMovingAControl) {
    for (uint16_t lang : {uint16_t{9}, uint16_t{1}, uint16_t{13}}) {
        NumLg = lang;
        host.Language = lang;
        TFenVarnodelt* panel = Open();
        const bool rtl = lang != 9;
        EXPECT_FALSE(panel->Mirrored());
        EXPECT_EQ(panel->RightToLeftReading(), rtl);
        EXPECT_EQ((GetWindowLongW(panel->Handle(), GWL_EXSTYLE) & WS_EX_RTLREADING) != 0, rtl);
        EXPECT_EQ(ControlOf<TCheckBox>(*panel, kSwitch)->Left(), 5);
        TLabel* value = ValueLabel(*panel, kKnob);
        EXPECT_EQ(value->Caption(), rtl ? L"\u20665 V\u2069" : L"5 V") << lang;

        // The field over the value label: right-aligned and reading right to left. Enter on
        // what it holds keeps the value; a text that does not read shows its refusal so.
        PumpFor(100);
        auto openField = [&] {
            const LPARAM at = MAKELPARAM(value->Left() + 2, value->Top() + 2);
            SendMessageW(panel->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
            SendMessageW(panel->Handle(), WM_LBUTTONUP, 0, at);
            HWND edit = FindWindowExW(panel->Handle(), nullptr, L"Edit", nullptr);
            return edit && IsWindowVisible(edit) ? edit : nullptr;
        };
        HWND edit = openField();
        ASSERT_NE(edit, nullptr) << lang;
        EXPECT_EQ((GetWindowLongW(edit, GWL_EXSTYLE) & WS_EX_RTLREADING) != 0, rtl);
        EXPECT_EQ((GetWindowLongW(edit, GWL_STYLE) & ES_RIGHT) != 0, rtl);
        SendMessageW(edit, WM_KEYDOWN, VK_RETURN, 1);
        EXPECT_FALSE(IsWindowVisible(edit)) << lang;
        EXPECT_EQ(comps[kKnob].TypeEnvCtrl, 5.0);

        ASSERT_EQ(openField(), edit);
        SendMessageW(edit, WM_KEYDOWN, VK_END, 0);
        SendMessageW(edit, WM_CHAR, L'x', 1);
        SendMessageW(edit, WM_KEYDOWN, VK_RETURN, 1);
        ASSERT_TRUE(IsWindowVisible(edit)) << lang;
        const HWND tip = hostkit::FindThreadWindow(L"tooltips_class32", nullptr, true);
        ASSERT_NE(tip, nullptr) << lang;
        wchar_t text[512] = {};
        GetWindowTextW(tip, text, 512);
        EXPECT_EQ(text[0] == 0x202B, rtl) << lang;
        SendMessageW(edit, WM_KEYDOWN, VK_ESCAPE, 1);
        Close();
    }
}

}  // namespace

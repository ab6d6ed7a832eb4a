// The panel's size: a caption that shows whole with its recording mark in every language, the
// smallest size the user may give it, columns when it is widened (also after a DPI change), and
// the page keys that cross it.
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>

#include "boundary/text_numbers.h"
#include "boundary/texts.h"
#include "hostkit/picture.h"
#include "tests/panel/panel_fixture.h"

#include "platform/controls/check_box.h"
#include "platform/controls/dial.h"
#include "platform/controls/led.h"

using namespace testhost;
using namespace platform;
using namespace hostkit;

namespace {

class Sizing : public PanelTest {
protected:
    static int Dpi() { return static_cast<int>(GetDpiForWindow(GetDesktopWindow())); }

    static RECT WindowRect(HWND w) {
        RECT r{};
        GetWindowRect(w, &r);
        return r;
    }

    // Width of `text` in the system's caption font at the window's pixels per inch.
    static int CaptionTextWidth(HWND w, const std::wstring& text) {
        const UINT dpi = GetDpiForWindow(w);
        NONCLIENTMETRICSW m{};
        m.cbSize = sizeof m;
        EXPECT_TRUE(SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof m, &m, 0, dpi));
        HFONT font = CreateFontIndirectW(&m.lfCaptionFont);
        HDC dc = GetDC(w);
        HGDIOBJ old = SelectObject(dc, font);
        SIZE s{};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &s);
        SelectObject(dc, old);
        ReleaseDC(w, dc);
        DeleteObject(font);
        return s.cx;
    }

    // The room the system's caption bar leaves for its text: the title bar (which leaves out the
    // window menu's icon) less the close box.
    static int CaptionRoom(HWND w) {
        TITLEBARINFO info{};
        info.cbSize = sizeof info;
        EXPECT_TRUE(GetTitleBarInfo(w, &info));
        return info.rcTitleBar.right - info.rcTitleBar.left - GetSystemMetricsForDpi(SM_CXSIZE, GetDpiForWindow(w));
    }

    // Sixty LEDs and a check box every tenth: far taller than the design's window.
    TFenVarnodelt* OpenTall(int count = 60) {
        for (int k = 0; k < count; ++k)
            Add(k % 10 == 9 ? KindCheckBox : KindLed, Visual(0, 0, 0x0000FF));
        return Open();
    }

    // Each component's control, in the design's order.
    std::vector<TControl*> Controls(TFenVarnodelt& panel, int count) {
        std::vector<TControl*> out;
        for (int k = 0; k < count; ++k) out.push_back(panel.ComponentControls(k).Control);
        return out;
    }

    // The columns the controls stand in (by left edge), each checked to follow the design's order
    // down from the first row's top.
    static int ExpectColumnsInOrder(TFenVarnodelt& panel, const std::vector<TControl*>& controls) {
        std::map<int, int> lastBottom;  // by left edge
        int lastLeft = -1;
        const int firstTop = panel.Scale(55);
        for (size_t k = 0; k < controls.size(); ++k) {
            TControl* c = controls[k];
            EXPECT_GE(c->Left(), lastLeft) << "component " << k << ": a later column, or the same";
            if (c->Left() != lastLeft) {
                EXPECT_EQ(c->Top(), firstTop) << "component " << k << " heads its column";
                EXPECT_FALSE(lastBottom.contains(c->Left())) << "component " << k;
            } else {
                EXPECT_GE(c->Top(), lastBottom[c->Left()]) << "component " << k << " below the one before";
            }
            EXPECT_LE(c->Top() + c->Height(), panel.VertScrollBar().Range()) << "component " << k;
            lastLeft = c->Left();
            lastBottom[c->Left()] = c->Top() + c->Height();
        }
        return static_cast<int>(lastBottom.size());
    }

    static void SizeWindow(HWND w, int width, int height) {
        const RECT r = WindowRect(w);
        SetWindowPos(w, nullptr, r.left, r.top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
        PumpFor(20);
    }

    static void Key(HWND w, UINT vk, bool held = false) {
        SendMessageW(w, WM_KEYDOWN, vk, held ? (1 << 30) | 1 : 1);
        SendMessageW(w, WM_KEYUP, vk, static_cast<LPARAM>(0xC0000001u));
    }
};

TEST_F(Sizing, TheCaptionWithItsRecordingMarkShowsWholeInEveryLanguage) {
    for (uint16_t lang : {1, 4, 7, 9, 10, 12, 13, 16, 17, 22, 25, 33, 57}) {
        SCOPED_TRACE(testing::Message() << "language " << lang);
        NumLg = lang;
        host.Language = lang;
        pending.clear();
        Add(KindDial, Visual(0, 10, 0x00FF00), L"Supply");
        TFenVarnodelt* panel = Open();
        ASSERT_NE(panel, nullptr);
        const std::wstring recording =
            panel->Caption() + L" \u25CF " + varnodelt::LangStr(varnodelt::kTextRecording);
        EXPECT_LE(CaptionTextWidth(panel->Handle(), recording), CaptionRoom(panel->Handle()))
            << testing::PrintToString(recording);
        RECT client{};
        GetClientRect(panel->Handle(), &client);
        EXPECT_GE(client.right, panel->Scale(204) - 1) << "never narrower than the design";
        delete FenVarnodelt;
    }
    NumLg = 9;
    host.Language = 9;
}

// The system shapes a caption in Hebrew, Arabic or Devanagari with the caption face's own glyphs
// (a link serves only text drawn glyph by glyph, as CJK): the face the setup gives the system
// must hold each of them, and the mark. A picture of each caption, as the screen shows it.
TEST_F(Sizing, TheCaptionFaceHoldsEveryGlyphOfTheCaptionsTheSystemShapes) {
    for (uint16_t lang : {1, 4, 9, 13, 17, 25, 57}) {
        SCOPED_TRACE(testing::Message() << "language " << lang);
        NumLg = lang;
        host.Language = lang;
        pending.clear();
        Add(KindLed, Visual(0, 0, 0x0000FF), L"Lamp");
        TFenVarnodelt* panel = Open();
        ASSERT_NE(panel, nullptr);
        const std::wstring recording =
            panel->Caption() + L" \u25CF " + varnodelt::LangStr(varnodelt::kTextRecording);
        NONCLIENTMETRICSW m{};
        m.cbSize = sizeof m;
        ASSERT_TRUE(SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof m, &m, 0, GetDpiForWindow(panel->Handle())));
        HFONT font = CreateFontIndirectW(&m.lfCaptionFont);
        HDC dc = GetDC(panel->Handle());
        HGDIOBJ old = SelectObject(dc, font);
        std::vector<WORD> glyphs(recording.size());
        ASSERT_EQ(GetGlyphIndicesW(dc, recording.c_str(), static_cast<int>(recording.size()), glyphs.data(),
                                   GGI_MARK_NONEXISTING_GLYPHS),
                  recording.size());
        SelectObject(dc, old);
        ReleaseDC(panel->Handle(), dc);
        DeleteObject(font);
        for (size_t i = 0; i < recording.size(); ++i) {
            const wchar_t ch = recording[i];
            const bool cjk = (ch >= 0x3000 && ch <= 0x9FFF) || (ch >= 0xFF00 && ch <= 0xFFEF);
            if (!cjk) {
                EXPECT_NE(glyphs[i], 0xFFFF) << "U+" << std::hex << static_cast<int>(ch) << " in " << m.lfCaptionFont.lfFaceName;
            }
        }
        panel->SetCaption(recording);
        PumpFor(100);
        CaptureScreenArea(panel->Handle()).SaveToPng(L"caption-" + std::to_wstring(lang) + L".png");
        delete FenVarnodelt;
    }
    NumLg = 9;
    host.Language = 9;
}

// Every label of the first screen shows whole, the value beside its name included.
TEST_F(Sizing, ItOpensWideEnoughForEachLabelWithItsValue) {
    Add(KindLed, Visual(0, 0, 0x0000FF), L"Lamp");
    Add(KindBar, Visual(0, 50, 0x00A000, 150), L"WWWWWWWWWW");
    Add(KindDial, Visual(0, 10, 0x00FF00, 0, 0, false, L"kV"), L"Supply");
    TFenVarnodelt* panel = Open();
    ASSERT_NE(panel, nullptr);
    PumpFor(50);
    const int width = panel->ClientWidth();
    EXPECT_GT(width, panel->Scale(204)) << "wider than the design for the long bar's label";
    for (int p = 0; p < panel->ControlCount(); ++p) {
        const TControl* c = panel->Controls(p);
        EXPECT_LE(c->Left() + c->Width(), width) << "child " << p;
    }
}

// A bar longer than the screen is wide: the panel stops at its monitor's work area, there too
// the least the user can give it.
TEST_F(Sizing, ItStopsAtTheWorkArea) {
    Add(KindBar, Visual(0, 50, 0x00A000, 5000), L"Long");
    TFenVarnodelt* panel = Open();
    ASSERT_NE(panel, nullptr);
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(panel->Handle(), MONITOR_DEFAULTTONEAREST), &mi));
    const RECT window = WindowRect(panel->Handle());
    EXPECT_EQ(window.right - window.left, mi.rcWork.right - mi.rcWork.left);
    EXPECT_GE(window.left, mi.rcWork.left);
    EXPECT_LE(window.right, mi.rcWork.right);
    MINMAXINFO info{};
    SendMessageW(panel->Handle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.ptMinTrackSize.x, mi.rcWork.right - mi.rcWork.left);
}

TEST_F(Sizing, TheUserSizesItNoSmallerThanItOpenedAndWiderFlowsIntoColumns) {
    constexpr int kCount = 60;
    TFenVarnodelt* panel = OpenTall(kCount);
    ASSERT_NE(panel, nullptr);
    const HWND w = panel->Handle();
    EXPECT_TRUE(GetWindowLongW(w, GWL_STYLE) & WS_THICKFRAME) << "a sizeable frame";
    const RECT opened = WindowRect(w);
    MINMAXINFO info{};
    SendMessageW(w, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.ptMinTrackSize.x, opened.right - opened.left) << "no narrower than it opened";
    EXPECT_GE(info.ptMinTrackSize.y, std::min<LONG>(opened.bottom - opened.top, panel->Scale(506)));

    const std::vector<TControl*> controls = Controls(*panel, kCount);
    std::vector<RECT> oneColumn;
    for (TControl* c : controls) oneColumn.push_back(c->BoundsRect());
    EXPECT_EQ(ExpectColumnsInOrder(*panel, controls), 1);
    const int tall = panel->VertScrollBar().Range();

    // Three times as wide: three columns, a third as tall, the page drawn with them.
    const int width = opened.right - opened.left;
    SizeWindow(w, 3 * width, opened.bottom - opened.top);
    EXPECT_EQ(ExpectColumnsInOrder(*panel, controls), 3);
    EXPECT_LT(panel->VertScrollBar().Range(), tall / 2);
    // Back to its width: one column, each control where it was.
    SizeWindow(w, width, opened.bottom - opened.top);
    EXPECT_EQ(ExpectColumnsInOrder(*panel, controls), 1);
    for (int k = 0; k < kCount; ++k) {
        const RECT now = controls[k]->BoundsRect();
        EXPECT_TRUE(EqualRect(&oneColumn[k], &now)) << k;
    }
    EXPECT_EQ(panel->VertScrollBar().Range(), tall);
}

TEST_F(Sizing, TabGoesDownEachColumnBeforeTheNext) {
    constexpr int kCount = 60;
    TFenVarnodelt* panel = OpenTall(kCount);
    ASSERT_NE(panel, nullptr);
    const HWND w = panel->Handle();
    const RECT opened = WindowRect(w);
    SizeWindow(w, 3 * (opened.right - opened.left), opened.bottom - opened.top);
    const std::vector<TControl*> controls = Controls(*panel, kCount);
    ASSERT_EQ(ExpectColumnsInOrder(*panel, controls), 3);
    // From each component's control, Tab goes to the next one in the design's order: from the
    // foot of a column to the head of the next, not across to the row beside it.
    for (int k = 0; k + 1 < kCount; ++k) {
        if (!controls[k]->CanFocus() || !controls[k + 1]->CanFocus()) continue;
        panel->SetFocusedControl(controls[k]);
        Key(w, VK_TAB);
        EXPECT_EQ(panel->FocusedControl(), controls[k + 1]) << "Tab from component " << k;
    }
}

TEST_F(Sizing, ControlsFirstBuiltInAColumnStandThereAndAHitFindsThem) {
    constexpr int kCount = 400;  // only the first screen built at the opening
    TFenVarnodelt* panel = OpenTall(kCount);
    ASSERT_NE(panel, nullptr);
    const HWND w = panel->Handle();
    const RECT opened = WindowRect(w);
    ASSERT_EQ(panel->BuiltControls(kCount - 1).Control, nullptr);
    SizeWindow(w, 2 * (opened.right - opened.left), opened.bottom - opened.top);
    const std::vector<TControl*> controls = Controls(*panel, kCount);
    EXPECT_EQ(ExpectColumnsInOrder(*panel, controls), 2);
    // The last one, a check box in the second column, is pressed where it shows.
    auto* box = dynamic_cast<TCheckBox*>(controls[kCount - 1]);
    ASSERT_NE(box, nullptr);
    const bool was = box->Checked();
    panel->VertScrollBar().SetPosition(panel->VertScrollBar().Range());
    const int pos = panel->VertScrollBar().Position();
    const LPARAM at = MAKELPARAM(box->Left() + 5, box->Top() - pos + box->Height() / 2);
    SendMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(w, WM_LBUTTONUP, 0, at);
    EXPECT_NE(box->Checked(), was);
}

TEST_F(Sizing, ALongerNameBuiltLaterWidensTheColumnsAtTheNextSizing) {
    constexpr int kCount = 300;
    // Half-way down, a long bar with a long name: wider than the first screen's LEDs with theirs.
    for (int k = 0; k < kCount; ++k) {
        if (k == kCount / 2)
            Add(KindBar, Visual(0, 50, 0x00A000, 150), L"WWWWWWWWWW");
        else
            Add(KindLed, Visual(0, 0, 0x0000FF), L"L");
    }
    TFenVarnodelt* panel = Open();
    ASSERT_NE(panel, nullptr);
    const HWND w = panel->Handle();
    const RECT opened = WindowRect(w);
    SizeWindow(w, 3 * (opened.right - opened.left), opened.bottom - opened.top);
    // Every control and label built, the long name's among them; the next sizing makes room.
    for (int p = 0; p < panel->ControlCount(); ++p) panel->Controls(p);
    SizeWindow(w, 3 * (opened.right - opened.left) + 1, opened.bottom - opened.top);
    std::vector<int> lefts;
    for (int k = 0; k < kCount; ++k) lefts.push_back(panel->ComponentControls(k).Control->Left());
    std::sort(lefts.begin(), lefts.end());
    lefts.erase(std::unique(lefts.begin(), lefts.end()), lefts.end());
    ASSERT_GE(lefts.size(), 2u);
    for (int p = 0; p < panel->ControlCount(); ++p) {
        TControl* c = panel->Controls(p);
        const auto next = std::upper_bound(lefts.begin(), lefts.end(), c->Left());
        if (next != lefts.end()) {
            EXPECT_LE(c->Left() + c->Width(), *next) << "child " << p << " reaches the next column";
        }
    }
}

TEST_F(Sizing, ANewDpiScalesTheColumnsWithTheirControls) {
    constexpr int kCount = 60;
    TFenVarnodelt* panel = OpenTall(kCount);
    ASSERT_NE(panel, nullptr);
    const HWND w = panel->Handle();
    const int from = panel->PixelsPerInch();
    const std::vector<TControl*> controls = Controls(*panel, kCount);
    for (int dpi : {192, 96, from}) {
        SCOPED_TRACE(testing::Message() << dpi << " dpi");
        // The system's suggestion: three design widths wide, the design's height.
        RECT suggested{10, 10, 10 + MulDiv(3 * 230, dpi, 96), 10 + MulDiv(540, dpi, 96)};
        SendMessageW(w, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
        PumpFor(20);
        EXPECT_EQ(panel->PixelsPerInch(), dpi);
        EXPECT_EQ(ExpectColumnsInOrder(*panel, controls), 3);
        // Every edge is the 96 layout's scaled: the second column's first control among them.
        int second = -1;
        for (int k = 0; k < kCount && second < 0; ++k)
            if (controls[k]->Left() != controls[0]->Left()) second = k;
        ASSERT_GT(second, 0);
        const RECT d = controls[second]->DesignBounds();
        EXPECT_EQ(controls[second]->Left(), MulDiv(d.left, dpi, 96));
        EXPECT_EQ(controls[second]->Top(), MulDiv(55, dpi, 96));
    }
}

TEST_F(Sizing, PageDownHeldAndCtrlEndReachTheLastComponentAndFocusIt) {
    constexpr int kCount = 3000;
    for (int k = 0; k < kCount; ++k) {
        if (k == kCount / 2)
            Add(KindDial, Visual(0, 100, 0x00FF00, 50));  // in the way: a held key does not turn it
        else
            Add(KindCheckBox, Visual(0, 0));
    }
    TFenVarnodelt* panel = Open();
    ASSERT_NE(panel, nullptr);
    const HWND w = panel->Handle();
    const double dialValue = comps[kCount / 2].TypeEnvCtrl;
    const int pages = panel->VertScrollBar().Range() / panel->ClientHeight();
    ASSERT_GT(pages, 50);

    // Pressed once: a page, and the focus on the last control wholly in view.
    Key(w, VK_NEXT);
    EXPECT_EQ(panel->VertScrollBar().Position(), panel->ClientHeight());
    TControl* focused = panel->FocusedControl();
    ASSERT_NE(focused, nullptr);
    EXPECT_GE(focused->Top(), panel->ClientHeight());
    EXPECT_LE(focused->Top() + focused->Height(), 2 * panel->ClientHeight());

    // Held: faster at each repeat, to the end, the focus on the last component.
    int repeats = 0;
    const int end = panel->VertScrollBar().Range() - panel->ClientHeight();
    while (panel->VertScrollBar().Position() < end && repeats < pages) {
        SendMessageW(w, WM_KEYDOWN, VK_NEXT, (1 << 30) | 1);
        ++repeats;
    }
    EXPECT_EQ(panel->VertScrollBar().Position(), end);
    EXPECT_LT(repeats, pages / 3) << "a held key gathers speed";
    SendMessageW(w, WM_KEYDOWN, VK_NEXT, (1 << 30) | 1);
    EXPECT_EQ(panel->FocusedControl(), panel->BuiltControls(kCount - 1).Control);
    EXPECT_EQ(comps[kCount / 2].TypeEnvCtrl, dialValue) << "the dial passed on the way kept its value";

    // Ctrl+Home and Ctrl+End: the ends and their controls, whatever has the focus.
    BYTE keys[256]{};
    GetKeyboardState(keys);
    keys[VK_CONTROL] = 0x80;
    SetKeyboardState(keys);
    Key(w, VK_HOME);
    EXPECT_EQ(panel->VertScrollBar().Position(), 0);
    EXPECT_EQ(panel->FocusedControl(), panel->AM) << "the first control of the panel";
    panel->SetFocusedControl(panel->ComponentControls(kCount / 2).Control);  // a dial takes Home and End
    Key(w, VK_END);
    EXPECT_EQ(panel->VertScrollBar().Position(), end);
    EXPECT_EQ(panel->FocusedControl(), panel->BuiltControls(kCount - 1).Control);
    EXPECT_EQ(comps[kCount / 2].TypeEnvCtrl, dialValue);
    keys[VK_CONTROL] = 0;
    SetKeyboardState(keys);
    // PageUp from the end: a page up, the focus on the first control wholly in view.
    Key(w, VK_PRIOR);
    EXPECT_EQ(panel->VertScrollBar().Position(), end - panel->ClientHeight());
    ASSERT_NE(panel->FocusedControl(), nullptr);
    EXPECT_GE(panel->FocusedControl()->Top(), end - panel->ClientHeight());
}

}  // namespace

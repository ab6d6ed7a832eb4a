// The panel through the DLL with the keyboard only, and where it opens: Tab to the On/Off button,
// Space, Enter and F5 on it as a click, nothing while it is disabled; the panel inside the work
// area of its monitor, shortened and scrolling where its design is taller, also after a change of
// pixels per inch. The suite runs the work-area cases once more at 192 pixels per inch on a
// screen lower than the panel's design.
#include <gtest/gtest.h>

#include <oleacc.h>

#include <cstdlib>

#include "hostkit/picture.h"
#include "tests/support/acc_client.h"
#include "tests/support/host.h"
#include "tests/support/panel_host.h"
#include "tests/support/plugin.h"
#include "tests/support/plugin_fixture.h"
#include "tests/support/siblings.h"

using namespace testhost;

namespace {

// A switch, then a dial: the two other controls that take the focus.
class KeyboardOnly : public HostedPlugin {
protected:
    RangeErrors rangeErrors;
    HostArray<AComposant> comps{2};
    HWND panel = nullptr;

    // A switch, a dial, and `more` switches after them.
    void Open(uint16_t more = 0) {
        const TTypeCompoDonVisual visuals[] = {Visual(0, 1), Visual(0, 10, 0xC0FFC0, 0, 0, false, L"V")};
        const uint16_t n = static_cast<uint16_t>(2 + more);
        comps.Replace(n);
        for (uint16_t k = 0; k < n; ++k) {
            comps[k] = Component(kHostedCompoLib, k == 1 ? L"U" : L"SW", k, k);
            compo.Set(k, k == 1 ? KindDial : KindCheckBox, &visuals[k == 1 ? 1 : 0]);
        }
        DoClick(n, comps);
        panel = FindPanel();
        ASSERT_NE(panel, nullptr);
        host.Messages.clear();
        seen_ = 0;
    }
    void TearDown() override {
        HostedPlugin::TearDown();
        EXPECT_EQ(rangeErrors.Count(), 0);
    }
    void Key(UINT vk, bool repeated = false) { SendMessageW(panel, WM_KEYDOWN, vk, repeated ? (1 << 30) | 1 : 1); }
    // What the host was told to do with its simulation since the last look: 1 start, 0 stop.
    std::vector<WPARAM> RunCommands() {
        std::vector<WPARAM> out;
        for (; seen_ < host.Messages.size(); ++seen_)
            if (host.Messages[seen_].Msg == WM_HOST_RUN) out.push_back(host.Messages[seen_].WParam);
        return out;
    }
    // Waits for the end line of the `runs`th run (its On, Off and end lines), its refresh thread
    // ended.
    void AwaitEnd(size_t runs) {
        ASSERT_TRUE(PumpUntil([&] { return host.Lines().size() >= 3 * runs; }));
        RunCommands();
    }
    size_t seen_ = 0;
    // Whether the button's face (black) shows the dotted focus rectangle inside its frame.
    bool ButtonShowsFocus() {
        const TPicture picture = CaptureClientArea(panel);
        const RECT inside{107, 12, 142, 13};  // the row of the focus rectangle's top edge
        const int area = (inside.right - inside.left) * (inside.bottom - inside.top);
        return picture.CountColor(inside, RGB(0, 0, 0)) < area;
    }
};

TEST_F(KeyboardOnly, TabReachesTheButtonFirstAndSpaceEnterAndF5WorkItAsAClick) {
    Open();
    EXPECT_FALSE(ButtonShowsFocus());
    Key(VK_TAB);
    EXPECT_TRUE(ButtonShowsFocus());
    Key(VK_SPACE);
    EXPECT_EQ(RunCommands(), std::vector<WPARAM>{1}) << "Space on the focused button starts a run";
    EXPECT_EQ(host.Lines(), std::vector<std::wstring>{L"0101;Varnodelt.dll;On"});
    EXPECT_EQ(comps[0].TypeEnvCtrl, 1.0) << "the switch was not reached";
    Key(VK_SPACE, true);  // a held Space: one press
    EXPECT_TRUE(RunCommands().empty());
    Key(VK_F5);
    EXPECT_EQ(RunCommands(), std::vector<WPARAM>{0}) << "F5 stops it";
    AwaitEnd(1);

    // F5 from another control, Enter on the button. Tab goes in layout order: the run LED, the
    // switch, the dial.
    Key(VK_TAB);
    Key(VK_TAB);
    Key(VK_TAB);  // the dial
    EXPECT_FALSE(ButtonShowsFocus());
    Key(VK_F5);
    EXPECT_EQ(RunCommands(), std::vector<WPARAM>{1});
    Key(VK_F5, true);
    EXPECT_TRUE(RunCommands().empty()) << "a held F5 toggles once";
    Key(VK_TAB);  // round to the button
    EXPECT_TRUE(ButtonShowsFocus());
    Key(VK_RETURN);
    EXPECT_EQ(RunCommands(), std::vector<WPARAM>{0});
    AwaitEnd(2);

    // The accessible default action is the same click.
    AccClient client(panel);
    ASSERT_TRUE(client.Connected());
    HRESULT hr = E_UNEXPECTED;
    client.Run([&](IAccessible& a) {
        VARIANT child{};
        child.vt = VT_I4;
        child.lVal = 1;
        hr = a.accDoDefaultAction(child);
    });
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(RunCommands(), std::vector<WPARAM>{1});
    Key(VK_F5);
    EXPECT_EQ(RunCommands(), std::vector<WPARAM>{0});
    AwaitEnd(3);
}

TEST_F(KeyboardOnly, ADisabledButtonIsSkippedUnavailableAndDeafToF5) {
    // A plug-in table whose own row lacks the parameter bit: the panel's button stays disabled.
    dll[2] = Row(L"Varnodelt.dll", reinterpret_cast<uint64_t>(plugin.Module));
    Open();
    Key(VK_F5);
    Key(VK_TAB);
    EXPECT_FALSE(ButtonShowsFocus());
    Key(VK_SPACE);  // on the run LED, which Tab reached first: an indicator changes nothing
    EXPECT_EQ(comps[0].TypeEnvCtrl, 1.0);
    Key(VK_TAB);
    Key(VK_SPACE);  // on the switch
    EXPECT_EQ(comps[0].TypeEnvCtrl, 0.0);
    Key(VK_RETURN);
    Key(VK_F5);
    EXPECT_TRUE(RunCommands().empty());

    AccClient client(panel);
    ASSERT_TRUE(client.Connected());
    std::vector<AccNode> nodes;
    HRESULT hr = E_UNEXPECTED;
    client.Run([&](IAccessible& a) {
        nodes = ReadChildren(a);
        VARIANT child{};
        child.vt = VT_I4;
        child.lVal = 1;
        hr = a.accDoDefaultAction(child);
    });
    ASSERT_FALSE(nodes.empty());
    EXPECT_EQ(nodes[0].Role, ROLE_SYSTEM_PUSHBUTTON);
    EXPECT_NE(nodes[0].State & STATE_SYSTEM_UNAVAILABLE, 0);
    EXPECT_EQ(nodes[0].State & STATE_SYSTEM_FOCUSABLE, 0);
    EXPECT_EQ(hr, DISP_E_MEMBERNOTFOUND);
    EXPECT_TRUE(RunCommands().empty());
}

// The field over a dial's value label has the focus while it is open: F5 works from there too.
// A client is told the button's key.
TEST_F(KeyboardOnly, F5WorksFromTheTypingFieldAndAClientIsToldOfIt) {
    Open();
    Key(VK_TAB);
    Key(VK_TAB);
    Key(VK_TAB);
    Key(VK_TAB);  // the button, the run LED, the switch, the dial
    Key(VK_RETURN);
    HWND field = FindWindowExW(panel, nullptr, L"Edit", nullptr);
    ASSERT_TRUE(field && IsWindowVisible(field));
    SendMessageW(field, WM_KEYDOWN, VK_F5, 1);
    EXPECT_EQ(RunCommands(), std::vector<WPARAM>{1});
    EXPECT_TRUE(IsWindowVisible(field)) << "the field stays open";
    SendMessageW(field, WM_KEYDOWN, VK_F5, 1);
    EXPECT_EQ(RunCommands(), std::vector<WPARAM>{0});
    AwaitEnd(1);
    SendMessageW(field, WM_KEYDOWN, VK_ESCAPE, 1);
    EXPECT_FALSE(IsWindowVisible(field));

    AccClient client(panel);
    ASSERT_TRUE(client.Connected());
    std::wstring keys[2];
    client.Run([&](IAccessible& a) {
        for (long id : {1L, 2L}) {
            VARIANT child{};
            child.vt = VT_I4;
            child.lVal = id;
            BSTR b = nullptr;
            if (a.get_accKeyboardShortcut(child, &b) == S_OK && b) keys[id - 1].assign(b, SysStringLen(b));
            SysFreeString(b);
        }
    });
    EXPECT_EQ(keys[0], L"F5") << "the button";
    EXPECT_EQ(keys[1], L"") << "the run LED";
}

// ---- On screen ----

// Enough switches to be taller than any screen of the tests, at 96 pixels per inch too.
class OnScreen : public KeyboardOnly {
protected:
    static constexpr uint16_t kMore = 70;
    static RECT WorkArea(HWND w) {
        MONITORINFO mi{};
        mi.cbSize = sizeof mi;
        GetMonitorInfoW(MonitorFromWindow(w, MONITOR_DEFAULTTONEAREST), &mi);
        return mi.rcWork;
    }
    static bool Within(const RECT& inner, const RECT& outer) {
        return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
               inner.bottom <= outer.bottom;
    }
    static int Dpi() { return static_cast<int>(GetDpiForWindow(GetDesktopWindow())); }
    // The window height of the panel's design at `dpi`: its client area and the frame.
    int DesignWindowHeight(int dpi) const {
        RECT r{0, 0, MulDiv(204, dpi, 96), MulDiv(506, dpi, 96)};
        AdjustWindowRectExForDpi(&r, static_cast<DWORD>(GetWindowLongW(panel, GWL_STYLE)), FALSE,
                                 static_cast<DWORD>(GetWindowLongW(panel, GWL_EXSTYLE)), static_cast<UINT>(dpi));
        return r.bottom - r.top;
    }
    // The window width that holds the panel's client width as it opened at 96 per inch, at `dpi`.
    int FittedWindowWidth(int dpi) const {
        RECT r{0, 0, MulDiv(fittedAt96, dpi, 96), 100};
        AdjustWindowRectExForDpi(&r, static_cast<DWORD>(GetWindowLongW(panel, GWL_STYLE)), FALSE,
                                 static_cast<DWORD>(GetWindowLongW(panel, GWL_EXSTYLE)), static_cast<UINT>(dpi));
        return r.right - r.left - MulDiv(2, dpi, 96);  // the caption's font is not scaled exactly in step
    }
    int fittedAt96 = 204;
    // The panel is shortened to its work area and scrolls to the end of its content.
    void ExpectShortenedAndScrolling() {
        RECT client{};
        GetClientRect(panel, &client);
        SCROLLINFO si{};
        si.cbSize = sizeof si;
        si.fMask = SIF_ALL;
        ASSERT_TRUE(GetScrollInfo(panel, SB_VERT, &si));
        EXPECT_GT(si.nMax + 1, static_cast<int>(si.nPage)) << "a scroll bar over the content";
        EXPECT_EQ(static_cast<int>(si.nPage), client.bottom);
        SendMessageW(panel, WM_KEYDOWN, VK_END, 1);
        EXPECT_EQ(GetScrollPos(panel, SB_VERT) + client.bottom, si.nMax + 1) << "the end of the content is reached";
    }
};

TEST_F(OnScreen, ThePanelOpensInsideTheWorkAreaOfItsMonitorAndScrollsWhereItsDesignIsTaller) {
    Open(kMore);
    RECT window{};
    GetWindowRect(panel, &window);
    const RECT work = WorkArea(panel);
    EXPECT_TRUE(Within(window, work)) << window.left << "," << window.top << "," << window.right << "," << window.bottom
                                      << " in " << work.bottom;
    const int dpi = Dpi();
    const bool taller = DesignWindowHeight(dpi) > work.bottom - work.top;
    // The run at 192 pixels per inch on a low screen says it must be so.
    if (std::getenv("VARNODELT_EXPECT_SHORTENED")) {
        ASSERT_TRUE(taller) << "design " << DesignWindowHeight(dpi) << " in " << work.bottom - work.top << " at " << dpi;
    }
    if (taller) {
        EXPECT_EQ(window.bottom - window.top, work.bottom - work.top);
        ExpectShortenedAndScrolling();
    } else {
        EXPECT_EQ(window.bottom - window.top, DesignWindowHeight(dpi));
    }
}

TEST_F(OnScreen, ADpiChangeKeepsThePanelInsideItsWorkArea) {
    Open(kMore);
    const RECT work = WorkArea(panel);
    RECT opened{};
    GetClientRect(panel, &opened);
    fittedAt96 = MulDiv(opened.right, 96, Dpi());
    // The system's suggestion: the design at 192 per inch from near the bottom right corner,
    // taller than the work area in the test's displays.
    for (int dpi : {192, 96}) {
        SCOPED_TRACE(testing::Message() << dpi << " dpi");
        const int height = std::max(DesignWindowHeight(dpi), static_cast<int>(work.bottom - work.top) + 50);
        RECT suggested{work.right - 100, work.bottom - 200, work.right - 100 + MulDiv(214, dpi, 96),
                       work.bottom - 200 + height};
        SendMessageW(panel, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
        RECT window{};
        GetWindowRect(panel, &window);
        EXPECT_TRUE(Within(window, work)) << window.left << "," << window.top << "," << window.right << ","
                                          << window.bottom;
        // As suggested, or wider where the suggestion would cut the caption with its mark.
        EXPECT_GE(window.right - window.left, suggested.right - suggested.left) << "its width as suggested";
        EXPECT_GE(window.right - window.left, FittedWindowWidth(dpi)) << "its words fit";
        EXPECT_EQ(window.bottom - window.top, work.bottom - work.top);
        ExpectShortenedAndScrolling();
    }
}

}  // namespace

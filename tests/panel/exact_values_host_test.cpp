// Exact values through the DLL, as a user reaches them: a dial's value typed into the field over
// its value label, the tip over each kind of control, finding a component by name among many,
// and the panel copied to the clipboard. The typed texts run in the locale of the process (the
// suite runs them once more in a French one).
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <optional>
#include <thread>

#include "tests/support/acc_client.h"
#include "tests/support/host.h"
#include "tests/support/panel_host.h"
#include "tests/support/plugin.h"
#include "tests/support/plugin_fixture.h"
#include "tests/support/siblings.h"

using namespace testhost;

namespace {

constexpr int kFirstTop = 55, kLeft = 5;

int HeightOf(uint8_t kind) {
    switch (kind) {
        case KindDial: return 51;
        case KindSegments: return 30;
        default: return 17;
    }
}

class PanelOnHost : public HostedPlugin {
protected:
    RangeErrors rangeErrors;
    HostArray<AComposant> comps;
    std::vector<AComposant> pending;
    std::vector<int> tops, heights;
    int cursor = kFirstTop;
    HWND panel = nullptr;
    LRESULT language = 9;  // the host's, asked at DoClick

    void TearDown() override {
        HostedPlugin::TearDown();
        EXPECT_EQ(rangeErrors.Count(), 0);
    }

    int Add(uint8_t kind, const TTypeCompoDonVisual& visual, const wchar_t* type) {
        const auto k = static_cast<uint16_t>(pending.size());
        pending.push_back(Component(100, type, k, k));
        compo.Set(k, kind, &visual);
        tops.push_back(cursor);
        heights.push_back(HeightOf(kind));
        cursor += HeightOf(kind) + 1;
        return k;
    }
    void Open() {
        comps.Replace(pending.size());
        for (size_t k = 0; k < pending.size(); ++k) comps[k] = pending[k];
        host.Language = language;
        DoClick(static_cast<uint16_t>(pending.size()), comps);
        panel = FindPanel();
        ASSERT_NE(panel, nullptr);
    }

    int Scrolled() const { return GetScrollPos(panel, SB_VERT); }
    LPARAM At(int x, int y) const { return MAKELPARAM(x, y - Scrolled()); }
    LPARAM Centre(int k) const { return At(kLeft + 8, tops[k] + heights[k] / 2); }
    LPARAM ValueLabel(int k) const { return At(kLeft + 51 + 6, tops[k] + 25 + 6); }
    void Press(LPARAM at) {
        SendMessageW(panel, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageW(panel, WM_LBUTTONUP, 0, at);
    }
    void DoubleClick(LPARAM at) {
        Press(at);
        SendMessageW(panel, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
        SendMessageW(panel, WM_LBUTTONUP, 0, at);
    }
    void Key(HWND w, UINT vk) { SendMessageW(w, WM_KEYDOWN, vk, 1); }
    void Type(HWND w, const std::wstring& text) {
        for (wchar_t c : text) SendMessageW(w, WM_CHAR, c, 1);
    }
    // Ctrl+C on the panel, and the text it left in the clipboard.
    std::wstring CopiedTable() {
        if (!OpenClipboard(host.Handle())) return L"(no clipboard)";
        EmptyClipboard();
        CloseClipboard();
        SetFocus(panel);
        BYTE keys[256] = {};
        GetKeyboardState(keys);
        keys[VK_CONTROL] = 0x80;
        SetKeyboardState(keys);
        Key(panel, 'C');
        keys[VK_CONTROL] = 0;
        SetKeyboardState(keys);
        if (!OpenClipboard(host.Handle())) return L"(no clipboard)";
        HANDLE data = GetClipboardData(CF_UNICODETEXT);
        std::wstring text = data ? static_cast<const wchar_t*>(GlobalLock(data)) : L"";
        if (data) GlobalUnlock(data);
        CloseClipboard();
        return text;
    }
    HWND Edit() const { return FindWindowExW(panel, nullptr, L"Edit", nullptr); }
    bool EditOpen() const { return Edit() && IsWindowVisible(Edit()); }
    void ToggleRun() { Press(MAKELPARAM(124, 20)); }
    double Received(int k, double v) {
        WaitForSingleObject(math.Mutex(), INFINITE);
        const double old = comps[k].TypeRecCtrl;
        comps[k].TypeRecCtrl = v;
        ReleaseMutex(math.Mutex());
        return old;
    }
};

// ---- Typed values ----

enum Locale { Both, Point, Comma };

// A host language whose own locale writes numbers with the other separator than the user's:
// English under a comma, French under a point. Numbers must follow the user's.
LRESULT ForeignLanguage() {
    wchar_t sep[8] = {};
    GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, sep, 8);
    return sep[0] == L',' ? 9 : 12;
}
enum Dial { Linear, Stepped, LogHz, LogAmp, LogElc };

struct TypedCase {
    Locale locale;
    Dial dial;
    const wchar_t* text;
    std::optional<int> position;  // none: refused
};

// Linear: 0..10 V in 100 steps of 0.1. Stepped: 0..10000 Ω in steps of 500. LogHz: 1 Hz to
// 1 MHz over 100 positions. LogAmp: 1 µA to 1 A. LogElc: LogHz with its label written by the
// maths library, with a point in every locale.
const TypedCase kTyped[] = {
    {Both, Linear, L"7", 70},
    {Both, Linear, L"7 V", 70},
    {Both, Linear, L"  7V  ", 70},
    {Both, Linear, L"+1e0", 10},
    {Both, Linear, L"500m", 5},
    {Both, Linear, L"500 mV", 5},
    {Both, Linear, L"25", 100},   // clamped to the top
    {Both, Linear, L"-3", 0},     // and to the bottom
    {Point, Linear, L"3.14", 31},  // rounded to the nearest step
    {Point, Linear, L".26", 3},
    {Comma, Linear, L"3,14", 31},
    {Comma, Linear, L",26", 3},
    {Point, Linear, L"3,5", std::nullopt},  // the other locale's separator
    {Comma, Linear, L"3.5", std::nullopt},
    {Both, Linear, L"abc", std::nullopt},
    {Both, Linear, L"", std::nullopt},
    {Both, Linear, L"7 A", std::nullopt},  // not the dial's unit
    {Both, Linear, L"7 kA", std::nullopt},
    {Both, Linear, L"7 x", std::nullopt},
    {Both, Linear, L"1e", std::nullopt},
    {Both, Linear, L"V", std::nullopt},
    {Both, Linear, L"0x10", std::nullopt},  // no hexadecimal
    {Both, Linear, L"inf", std::nullopt},   // no infinity, no NaN
    {Both, Linear, L"-Inf V", std::nullopt},
    {Both, Linear, L"NaN", std::nullopt},
    {Point, Stepped, L"4.7k", 9},
    {Comma, Stepped, L"4,7 k\u03A9", 9},
    {Both, Stepped, L"4700 \u03A9", 9},
    {Both, Stepped, L"4750", 10},  // a half step: to the even position
    {Both, Stepped, L"4250", 8},
    {Both, Stepped, L"1M", 20},
    {Both, Stepped, L"4k7", std::nullopt},
    {Both, LogHz, L"1e3", 50},
    {Both, LogHz, L"1 kHz", 50},
    {Both, LogHz, L"10 MHz", 100},
    {Both, LogHz, L"1\u00B5", 0},
    {Both, LogHz, L"0", 0},
    {Both, LogHz, L"kHz", std::nullopt},
    {Point, LogAmp, L"2.5 mA", 57},
    {Comma, LogAmp, L"2,5 mA", 57},
    {Both, LogAmp, L"2500uA", 57},
    {Both, LogAmp, L"2500 \u00B5A", 57},
    {Both, LogAmp, L"1e400", std::nullopt},  // beyond any number
    {Both, LogAmp, L"-1e400", std::nullopt},
    {Both, LogElc, L"1.99526 Hz", 5},  // the label's own text, in any locale
    {Comma, LogElc, L"1,99526 Hz", 5},
    {Both, LogElc, L"1k", 50},
};

class TypedValues : public PanelOnHost {
protected:
    int dials[5];
    void SetUp() override {
        PanelOnHost::SetUp();
        language = ForeignLanguage();
        dials[Linear] = Add(KindDial, Visual(0, 10, 0xC0C0FF, 0, 0, false, L"V"), L"U");
        dials[Stepped] = Add(KindDial, Visual(0, 10000, 0xC0FFC0, 0, 500, false, L"\u03A9"), L"R");
        dials[LogHz] = Add(KindDial, Visual(0, 6, 0xFFC0C0, 0, 1, true, L"Hz"), L"F");
        dials[LogAmp] = Add(KindDial, Visual(0, 6, 0xFFFFC0, 0, 1e-6, true, L"A"), L"I");
        dials[LogElc] = Add(KindDial, Visual(0, 6, 0xC0FFFF, 0, 1, true, L"Hz", true), L"G");
        math.SetText(L"", 0);  // the value in %g, with a point whatever the locale
        Open();
    }
    static double ValueAt(Dial dial, int p) {
        switch (dial) {
            case Linear: return p * 0.1;
            case Stepped: return p * 500.0;
            case LogHz:
            case LogElc: return std::pow(10.0, p * 6.0 / 100);
            case LogAmp: return std::pow(10.0, p * 6.0 / 100) * 1e-6;
        }
        return 0;
    }
    // Opens the field over the dial's value label and types `text` over what it holds.
    void Enter(int k, const std::wstring& text) {
        Press(ValueLabel(k));
        ASSERT_TRUE(EditOpen());
        Type(Edit(), text.empty() ? std::wstring(1, L'\b') : text);
        Key(Edit(), VK_RETURN);
    }
    // The dial two steps up from the bottom, a position that no case gives.
    void StartFromKnown(int k) {
        Key(panel, VK_ESCAPE);
        Press(Centre(k));
        Key(panel, VK_HOME);
        Key(panel, VK_RIGHT);
        Key(panel, VK_RIGHT);
        ASSERT_DOUBLE_EQ(comps[k].TypeEnvCtrl, ValueAt(static_cast<Dial>(DialOf(k)), 2));
    }
    int DialOf(int k) const { return static_cast<int>(std::find(dials, dials + 5, k) - dials); }
    // The accessible child of component k's dial: the slider named after it.
    long SliderOf(AccClient& client, int k) {
        std::vector<AccNode> nodes;
        client.Run([&](IAccessible& a) { nodes = ReadChildren(a); });
        const std::wstring name = NameOf(k);
        for (const AccNode& n : nodes)
            if (n.Role == ROLE_SYSTEM_SLIDER && n.Name == name) return n.Id;
        return 0;
    }
    std::wstring NameOf(int k) const { return FieldText(pending[static_cast<size_t>(k)].RTypCompo) + std::to_wstring(k); }
    HRESULT Put(AccClient& client, int k, const wchar_t* text) {
        const long id = SliderOf(client, k);
        HRESULT hr = E_UNEXPECTED;
        client.Run([&](IAccessible& a) {
            VARIANT child{};
            child.vt = VT_I4;
            child.lVal = id;
            BSTR b = SysAllocString(text);
            hr = a.put_accValue(child, b);
            SysFreeString(b);
        });
        return hr;
    }
    std::wstring AccValue(AccClient& client, int k) {
        const long id = SliderOf(client, k);
        std::wstring value;
        client.Run([&](IAccessible& a) {
            VARIANT child{};
            child.vt = VT_I4;
            child.lVal = id;
            BSTR b = nullptr;
            if (a.get_accValue(child, &b) == S_OK && b) value.assign(b, SysStringLen(b));
            SysFreeString(b);
        });
        return value;
    }
    bool FrameRed() {
        RECT r;
        GetWindowRect(Edit(), &r);
        HDC screen = GetDC(nullptr);
        HDC dc = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, r.right - r.left, r.bottom - r.top);
        ReleaseDC(nullptr, screen);
        HGDIOBJ old = SelectObject(dc, bitmap);
        SendMessageW(Edit(), WM_PRINT, reinterpret_cast<WPARAM>(dc), PRF_NONCLIENT | PRF_CLIENT);
        const bool red = GetPixel(dc, 0, (r.bottom - r.top) / 2) == RGB(255, 0, 0);
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        return red;
    }
};

// One table, two ways in: typed into the field, and given by an accessibility client as the
// dial's value. Each text sets the same position both ways, or is refused both ways.
TEST_F(TypedValues, ATypedTextSetsTheNearestPositionOrIsRefusedWithItsReason) {
    wchar_t sep[8] = {};
    GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, sep, 8);
    const Locale here = sep[0] == L',' ? Comma : Point;
    AccClient client(panel);
    ASSERT_TRUE(client.Connected());
    int ran = 0;
    for (const TypedCase& c : kTyped) {
        if (c.locale != Both && c.locale != here) continue;
        ++ran;
        SCOPED_TRACE(testing::Message() << "dial " << c.dial << ", text \"" << std::string(c.text, c.text + wcslen(c.text)) << "\"");
        const int k = dials[c.dial];
        StartFromKnown(k);
        const double before = comps[k].TypeEnvCtrl;
        Enter(k, c.text);
        if (c.position) {
            EXPECT_FALSE(EditOpen());
            EXPECT_DOUBLE_EQ(comps[k].TypeEnvCtrl, ValueAt(c.dial, *c.position));
        } else {
            EXPECT_EQ(comps[k].TypeEnvCtrl, before);
            ASSERT_TRUE(EditOpen());
            EXPECT_TRUE(FrameRed());
            HWND tip = FindTip(panel, true);
            ASSERT_NE(tip, nullptr);
            EXPECT_TRUE(IsWindowVisible(tip));
            EXPECT_FALSE(WindowText(tip).empty());
            Key(Edit(), VK_ESCAPE);
            EXPECT_FALSE(EditOpen());
            EXPECT_FALSE(IsWindowVisible(tip));
        }

        StartFromKnown(k);
        EXPECT_EQ(Put(client, k, c.text), c.position ? S_OK : E_INVALIDARG) << "through the accessible value";
        EXPECT_DOUBLE_EQ(comps[k].TypeEnvCtrl, c.position ? ValueAt(c.dial, *c.position) : before);
    }
    EXPECT_GT(ran, 30);
}

// What the value label shows (the dial's accessible value) is taken back as it is, both ways.
TEST_F(TypedValues, TheLabelsOwnTextSetsItsPositionAgain) {
    AccClient client(panel);
    ASSERT_TRUE(client.Connected());
    for (int dial = Linear; dial <= LogElc; ++dial) {
        for (int position : {37, 100}) {
            SCOPED_TRACE(testing::Message() << "dial " << dial << " at " << position);
            const int k = dials[dial];
            Press(Centre(k));
            Key(panel, position == 100 ? VK_END : VK_HOME);
            for (int p = 0; p < position && position != 100; ++p) Key(panel, VK_RIGHT);
            const double sent = comps[k].TypeEnvCtrl;
            const std::wstring shown = AccValue(client, k);
            ASSERT_FALSE(shown.empty());
            StartFromKnown(k);
            EXPECT_EQ(Put(client, k, shown.c_str()), S_OK);
            EXPECT_DOUBLE_EQ(comps[k].TypeEnvCtrl, sent);
            StartFromKnown(k);
            Enter(k, shown);
            EXPECT_FALSE(EditOpen());
            EXPECT_DOUBLE_EQ(comps[k].TypeEnvCtrl, sent);
        }
    }
}

TEST_F(TypedValues, EscapeAndLeavingTheFieldWriteNothing) {
    const int k = dials[Linear];
    const double before = comps[k].TypeEnvCtrl;
    Press(ValueLabel(k));
    ASSERT_TRUE(EditOpen());
    EXPECT_EQ(GetFocus(), Edit());
    EXPECT_EQ(WindowText(Edit()), Localised(L"5 V"));  // the value sent, with its unit
    Type(Edit(), L"9");
    Key(Edit(), VK_ESCAPE);
    EXPECT_FALSE(EditOpen());
    EXPECT_EQ(comps[k].TypeEnvCtrl, before);

    struct Leave {
        const char* how;
        std::function<void()> go;
    };
    const Leave leaves[] = {
        {"focus to another window", [&] { SetFocus(host.Handle()); }},
        {"a press elsewhere on the panel", [&] { Press(MAKELPARAM(180, 40)); }},
    };
    for (const Leave& l : leaves) {
        SCOPED_TRACE(l.how);
        Press(ValueLabel(k));
        ASSERT_TRUE(EditOpen());
        Type(Edit(), L"9");
        l.go();
        EXPECT_FALSE(EditOpen());
        EXPECT_EQ(comps[k].TypeEnvCtrl, before);
    }
}

TEST_F(TypedValues, TheFieldOpensFromTheLabelFromEnterOnTheDialAndFromADoubleClick) {
    const int k = dials[Stepped];
    struct Way {
        const char* how;
        std::function<void()> open;
    };
    const Way ways[] = {
        {"press on the value label", [&] { Press(ValueLabel(k)); }},
        {"Enter on the focused dial", [&] {
             Press(Centre(k));
             EXPECT_FALSE(EditOpen());
             Key(panel, VK_RETURN);
         }},
        {"double click on the dial", [&] {
             Press(Centre(dials[Linear]));
             DoubleClick(At(kLeft + 25, tops[k] + 25));  // the knob's centre turns nothing
         }},
    };
    double expected = 1000;
    for (const Way& w : ways) {
        SCOPED_TRACE(w.how);
        w.open();
        ASSERT_TRUE(EditOpen());
        Type(Edit(), std::to_wstring(static_cast<int>(expected)));
        Key(Edit(), VK_RETURN);
        EXPECT_FALSE(EditOpen());
        EXPECT_EQ(comps[k].TypeEnvCtrl, expected);
        expected += 1000;
    }
}

TEST_F(TypedValues, ARefusalLastsUntilTheTextIsCorrected) {
    const int k = dials[Linear];
    Press(ValueLabel(k));
    Type(Edit(), L"8 q");
    Key(Edit(), VK_RETURN);
    ASSERT_TRUE(EditOpen());
    HWND tip = FindTip(panel, true);
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(IsWindowVisible(tip));
    EXPECT_NE(WindowText(tip).find(L"q"), std::wstring::npos) << "the reason names what was not read";
    Type(Edit(), L"\b");  // "8 " reads
    EXPECT_FALSE(IsWindowVisible(tip));
    EXPECT_FALSE(FrameRed());
    EXPECT_TRUE(EditOpen());
    Key(Edit(), VK_RETURN);
    EXPECT_FALSE(EditOpen());
    EXPECT_DOUBLE_EQ(comps[k].TypeEnvCtrl, 8.0);
}

// ---- Tips, copy ----

// One component of each kind, with what each has sent and received.
class SampleCircuit : public PanelOnHost {
protected:
    int sw, lamp, supply, trim, digit, blank, level;
    void SetUp() override {
        PanelOnHost::SetUp();
        sw = Add(KindCheckBox, Visual(0, 1, 0xC0C0C0), L"SW");
        lamp = Add(KindLed, Visual(0, 0, 0x0000FF), L"LED");
        supply = Add(KindDial, Visual(0, 12, 0x00C0FF, 25, 0, false, L"V"), L"U");
        trim = Add(KindDial, Visual(1, 6, 0xFFC080, 0, 10, true, L"Ohm", true), L"R");
        digit = Add(KindSegments, Visual(0, 0, 0x0000FF, 0, 0, true), L"D");
        blank = Add(KindSegments, Visual(0, 0, 0x0000FF), L"D");
        level = Add(KindBar, Visual(0, 60, 0x00A000), L"BAR");
        math.SetText(L"10", 0);
        Open();
        // The display's own pointer away from the panel, and its moves handled: they would
        // compete with the test's.
        SetCursorPos(0, 0);
        PumpFor(200);
        Received(lamp, 0.25);
        Received(digit, std::bit_cast<double>(uint64_t{0xF7 | 8}));
        Received(blank, std::bit_cast<double>(uint64_t{0x73}));
        Received(level, 42.5);
    }
    // Rests the pointer on component k's control until its tip shows; the tip's text.
    std::wstring TipOver(int k) {
        SendMessageW(panel, WM_MOUSEMOVE, 0, Centre(k));
        // The tip's window is made when it is first shown.
        HWND tip = nullptr;
        if (!PumpUntil([&] { return (tip = FindTip(panel, false)) != nullptr && IsWindowVisible(tip); }, 3000))
            return L"(no tip)";
        return WindowText(tip);
    }
};

TEST_F(SampleCircuit, EachKindsTipGivesTheNameAndTheValue) {
    const struct {
        int k;
        std::wstring text;
    } cases[] = {
        {sw, L"SW0: 1"},             // the value sent
        {lamp, L"LED1: 250\u00A0m"},  // for people: four digits and a prefix
        {supply, L"U2: 3\u00A0V"},    // 25 of 100 steps of 0.12
        {trim, L"R3: 1\u00A0Ohm"},    // the value sent, not the maths library's text of it ("10")
        {digit, Localised(L"D4: 8.")},  // the digit with its point
        {blank, L"D5: 0x73"},        // a code of no digit
        {level, Localised(L"BAR6: 42.5")},
    };
    for (const auto& c : cases) EXPECT_EQ(TipOver(c.k), c.text);
    // Over no control the tip goes.
    SendMessageW(panel, WM_MOUSEMOVE, 0, At(190, 300));
    EXPECT_FALSE(IsWindowVisible(FindTip(panel, false)));
}

// The first line of a tip: the name and value, before the extremes of a run.
std::wstring FirstLine(const std::wstring& tip) { return tip.substr(0, tip.find(L'\n')); }

// The keyboard's hover: Tab reaches the LED, an indicator, and its tip shows after the system's
// hover time; Esc hides it; Tab on shows the next control's.
TEST_F(SampleCircuit, TabReachesAnLedAndItsTipShowsUntilEscape) {
    HWND tip = nullptr;
    auto shown = [&] { return (tip = FindTip(panel, false)) != nullptr && IsWindowVisible(tip); };
    for (int k = 0; k < 4; ++k) Key(panel, VK_TAB);  // the button, the run LED, the switch, the LED
    ASSERT_TRUE(PumpUntil(shown, 3000));
    EXPECT_EQ(FirstLine(WindowText(tip)), L"LED1: 250\u00A0m");
    Key(panel, VK_ESCAPE);
    EXPECT_FALSE(IsWindowVisible(tip));
    PumpFor(600);
    EXPECT_FALSE(IsWindowVisible(tip)) << "Esc hid it for good";
    Key(panel, VK_TAB);  // the supply's dial
    ASSERT_TRUE(PumpUntil(shown, 3000));
    EXPECT_EQ(FirstLine(WindowText(tip)), L"U2: 3\u00A0V");
}

TEST_F(SampleCircuit, AShownTipFollowsTheValueDuringARunWithItsExtremesSinceTheStart) {
    ToggleRun();
    EXPECT_EQ(FirstLine(TipOver(lamp)), L"LED1: 250\u00A0m");
    Received(lamp, 0.75);
    HWND tip = FindTip(panel, false);
    EXPECT_TRUE(PumpUntil([&] { return FirstLine(WindowText(tip)) == L"LED1: 750\u00A0m"; }, 3000))
        << WindowText(tip).size();
    EXPECT_TRUE(IsWindowVisible(tip));
    Received(lamp, 0.5);
    const std::wstring extremes = L"LED1: 500\u00A0m\nmin: 250\u00A0m\nmax: 750\u00A0m\nwatched since ";
    EXPECT_TRUE(PumpUntil([&] { return WindowText(tip).substr(0, extremes.size()) == extremes; }, 3000))
        << WindowText(tip);
    // Never read by a pass (a bar out of view is, a dial's value is sent): no extremes invented.
    EXPECT_EQ(TipOver(supply), L"U2: 3\u00A0V");
    ToggleRun();
    ASSERT_TRUE(PumpUntil([&] { return host.Lines().size() >= 3; }));
}

// Where a tip's trend is dark at a fraction of its window: 1 high, -1 low, 0 no trace, 2 both.
int TraceAt(HWND tip, double fraction) {
    RECT c;
    GetClientRect(tip, &c);
    HDC screen = GetDC(nullptr);
    const int h = MulDiv(36, GetDeviceCaps(screen, LOGPIXELSY), 96);
    ReleaseDC(nullptr, screen);
    const RECT chart{c.left + 4, c.bottom - 4 - h, c.right - 4, c.bottom - 4};
    const int x = chart.left + 3 + static_cast<int>(fraction * (chart.right - chart.left - 7));
    HDC dc = GetDC(tip);
    const COLORREF line = GetSysColor(COLOR_WINDOWTEXT);
    bool top = false, bottom = false;
    for (int y = chart.top + 1; y < chart.bottom - 1; ++y) {
        if (GetPixel(dc, x, y) != line) continue;
        (y < (chart.top + chart.bottom) / 2 ? top : bottom) = true;
    }
    ReleaseDC(tip, dc);
    return top && bottom ? 2 : top ? 1 : bottom ? -1 : 0;
}

TEST_F(SampleCircuit, ALampsTipDrawsItsTraceLitThenDarkAndKeepsItsPlace) {
    ToggleRun();
    Received(lamp, 1.0);
    ASSERT_NE(TipOver(lamp), L"(no tip)");
    HWND tip = FindTip(panel, false);
    RECT before;
    GetWindowRect(tip, &before);
    PumpFor(2000);
    Received(lamp, 0.0);
    PumpFor(2000);
    RedrawWindow(tip, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    PumpFor(100);
    RECT after;
    GetWindowRect(tip, &after);
    EXPECT_EQ(before.left, after.left);
    EXPECT_EQ(before.top, after.top);
    // The last 10 s: nothing read before the run (about 6 s), lit for 2 s, dark for 2 s.
    EXPECT_EQ(TraceAt(tip, 0.3), 0) << "no trace before the run";
    EXPECT_EQ(TraceAt(tip, 0.7), 1) << "lit";
    EXPECT_EQ(TraceAt(tip, 0.95), -1) << "dark";
    ToggleRun();
    ASSERT_TRUE(PumpUntil([&] { return host.Lines().size() >= 3; }));
}

TEST_F(SampleCircuit, CtrlCCopiesOneTabSeparatedLinePerComponent) {
    const std::wstring text = CopiedTable();
    EXPECT_EQ(text, Localised(L"Name\tKind\tSent\tReceived\tUnit\r\n"
                              L"SW0\tswitch\t1\t0\t\r\n"
                              L"LED1\tLED\t0\t0.25\t\r\n"
                              L"U2\tdial\t3\t0\tV\r\n"
                              L"R3\tdial\t1\t0\tOhm\r\n"
                              L"D4\tdigit\t0\t8.\t\r\n"
                              L"D5\tdigit\t0\t0x73\t\r\n"
                              L"BAR6\tbar\t0\t42.5\t\r\n"));
}

// The sample circuit in a host language whose own locale differs from the user's: the words are
// the language's, the numbers the user's.
class ForeignLanguageCircuit : public SampleCircuit {
protected:
    void SetUp() override {
        language = ForeignLanguage();
        SampleCircuit::SetUp();
    }
    std::wstring Text(uint16_t n) {
        const wchar_t* p = nullptr;
        const int length = LoadStringW(plugin.Module, static_cast<UINT>(language * 1000 + n), reinterpret_cast<LPWSTR>(&p), 0);
        return length > 0 ? std::wstring(p, static_cast<size_t>(length)) : L"(none)";
    }
    std::wstring Tip(const std::wstring& name, const std::wstring& value) {
        std::wstring t = Text(421);
        t.replace(t.find(L"%1"), 2, name);
        t.replace(t.find(L"%2"), 2, value);
        return t;
    }
};

TEST_F(ForeignLanguageCircuit, TipsAndTheCopiedTableWriteNumbersInTheUsersLocale) {
    EXPECT_EQ(TipOver(level), Tip(L"BAR6", Localised(L"42.5")));
    EXPECT_EQ(TipOver(digit), Tip(L"D4", Localised(L"8.")));

    const std::wstring text = CopiedTable();
    const std::wstring header = Text(441) + L"\t" + Text(442) + L"\t" + Text(443) + L"\t" + Text(444) + L"\t" + Text(445);
    EXPECT_EQ(text.substr(0, text.find(L"\r\n")), header);
    EXPECT_NE(text.find(L"LED1\t" + Text(447) + L"\t0\t" + Localised(L"0.25") + L"\t\r\n"), std::wstring::npos) << text.size();
    EXPECT_NE(text.find(L"BAR6\t" + Text(450) + L"\t0\t" + Localised(L"42.5") + L"\t\r\n"), std::wstring::npos);
}

// The simulation holds the maths lock over an update of two values while Ctrl+C is pressed: the
// copy waits for the lock and shows the update whole. The holder records whether the table was
// copied while it held the lock; it lets go after half a second if nothing came.
TEST_F(SampleCircuit, CtrlCReadsTheValuesUnderTheMathsLock) {
    HANDLE held = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE copied = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    bool copiedWhileHeld = false;
    std::thread simulation([&] {
        WaitForSingleObject(math.Mutex(), INFINITE);
        comps[lamp].TypeRecCtrl = 0.5;
        SetEvent(held);
        copiedWhileHeld = WaitForSingleObject(copied, 500) == WAIT_OBJECT_0;
        comps[level].TypeRecCtrl = 20;
        comps[lamp].TypeRecCtrl = 0.75;
        ReleaseMutex(math.Mutex());
    });
    WaitForSingleObject(held, INFINITE);
    const std::wstring text = CopiedTable();
    SetEvent(copied);
    simulation.join();
    CloseHandle(held);
    CloseHandle(copied);
    EXPECT_FALSE(copiedWhileHeld);
    EXPECT_NE(text.find(Localised(L"LED1\tLED\t0\t0.75\t\r\n")), std::wstring::npos) << text.size();
    EXPECT_NE(text.find(L"BAR6\tbar\t0\t20\t\r\n"), std::wstring::npos);
}

// ---- Finding by name ----

class ManyComponents : public PanelOnHost {
protected:
    static constexpr int kCount = 10000;
    static constexpr const wchar_t* kTypes[] = {L"R", L"C", L"SW", L"K"};
    void SetUp() override {
        PanelOnHost::SetUp();
        for (int k = 0; k < kCount; ++k) Add(KindCheckBox, Visual(0, 1), kTypes[k % 4]);
        Open();
    }
    // The switches whose sent value a Space on the focused one turned off.
    std::vector<int> Flipped() {
        std::vector<int> off;
        for (int k = 0; k < kCount; ++k)
            if (comps[k].TypeEnvCtrl == 0.0) off.push_back(k);
        return off;
    }
    void FlipFocused() {
        Key(panel, VK_SPACE);
    }
    void Reset() {
        for (int k = 0; k < kCount; ++k) comps[k].TypeEnvCtrl = 1.0;
    }
    bool InView(int k) {
        RECT client;
        GetClientRect(panel, &client);
        return tops[k] >= Scrolled() && tops[k] + heights[k] <= Scrolled() + client.bottom;
    }
};

TEST_F(ManyComponents, TypingANameLandsOnItsControlAndF3FindsTheNext) {
    struct Step {
        const wchar_t* keys;  // characters typed at once; "\x72" is F3
        bool pauseBefore;
        int lands;
    };
    const Step steps[] = {
        {L"sw4322", false, 4322},  // any case, the whole name
        {L"c", true, 4325},        // a new search, from the control after the focused one
        {L"c", false, 4329},       // the same letter again: the next of its names
        {L"k99", true, 9903},
        {L"k3", true, 3},          // round past the end
        {L"\x72", false, 31},     // F3: the next name starting with the same letters
        {L"\x72", false, 35},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "lands on " << s.lands);
        if (s.pauseBefore) Sleep(1100);
        for (const wchar_t* c = s.keys; *c; ++c) {
            if (*c == 0x72)
                Key(panel, VK_F3);
            else
                SendMessageW(panel, WM_CHAR, *c, 1);
        }
        Reset();
        FlipFocused();
        EXPECT_EQ(Flipped(), std::vector<int>{s.lands});
        EXPECT_TRUE(InView(s.lands)) << "scrolled to " << Scrolled();
    }
}

// The panel's tips, other than the balloon, that are on show, with their texts.
std::vector<std::wstring> ShownTips(HWND panel) {
    struct Search {
        HWND panel;
        std::vector<std::wstring> texts;
    } s{panel, {}};
    EnumThreadWindows(GetCurrentThreadId(), [](HWND w, LPARAM p) -> BOOL {
        auto& s = *reinterpret_cast<Search*>(p);
        wchar_t cls[64] = {};
        GetClassNameW(w, cls, 64);
        const bool hover = wcscmp(cls, L"tooltips_class32") == 0 && (GetWindowLongW(w, GWL_STYLE) & 0x40) == 0;
        const bool passing = wcscmp(cls, platform::kTextTipClass) == 0;
        if ((hover || passing) && GetWindow(w, GW_OWNER) == s.panel && IsWindowVisible(w))
            s.texts.push_back(WindowText(w));
        return TRUE;
    }, reinterpret_cast<LPARAM>(&s));
    return s.texts;
}

TEST_F(ManyComponents, WhileASearchLastsItsLettersShowAtTheControlOrThatNothingMatched) {
    Type(panel, L"sw42");
    EXPECT_EQ(ShownTips(panel), std::vector<std::wstring>{L"Find: sw42"});
    HWND found = FindTextTip(panel);
    ASSERT_NE(found, nullptr);
    ASSERT_TRUE(IsWindowVisible(found));
    // Under the control it landed on, switch 42.
    RECT tip;
    GetWindowRect(found, &tip);
    POINT control{kLeft, tops[42] + heights[42] - Scrolled()};
    ClientToScreen(panel, &control);
    EXPECT_NEAR(tip.top, control.y, 6);
    EXPECT_NEAR(tip.left, control.x, 6);

    Type(panel, L"x");
    EXPECT_EQ(ShownTips(panel), std::vector<std::wstring>{L"Find: sw42x\r\nNo match"});
    Reset();
    FlipFocused();
    EXPECT_EQ(Flipped(), std::vector<int>{42}) << "no match leaves the focus where it was";
    // The search ends after a second without a key, and its tip with it.
    EXPECT_TRUE(PumpUntil([&] { return ShownTips(panel).empty(); }, 3000));
    Key(panel, VK_F3);
    EXPECT_EQ(ShownTips(panel), std::vector<std::wstring>{L"Find: sw42x\r\nNo match"}) << "F3 says it again";
    Press(Centre(0));
    EXPECT_TRUE(ShownTips(panel).empty()) << "a press takes it away";
}

// A screen reader reads the search's tip as a tooltip named by what it shows, and hears each new
// letter as a change of its name.
TEST_F(ManyComponents, TheSearchsTipIsATooltipWhoseNameFollowsTheLetters) {
    Type(panel, L"sw42");
    HWND tip = FindTextTip(panel);
    ASSERT_NE(tip, nullptr);
    AccClient client(tip);
    ASSERT_TRUE(client.Connected());
    auto read = [&](long& role, long& state, std::wstring& name) {
        ASSERT_TRUE(client.Run([&](IAccessible& acc) {
            VARIANT self{};
            self.vt = VT_I4;
            self.lVal = CHILDID_SELF;
            VARIANT v{};
            role = acc.get_accRole(self, &v) == S_OK && v.vt == VT_I4 ? v.lVal : -1;
            state = acc.get_accState(self, &v) == S_OK && v.vt == VT_I4 ? v.lVal : -1;
            BSTR b = nullptr;
            name = acc.get_accName(self, &b) == S_OK && b ? std::wstring(b, SysStringLen(b)) : L"";
            SysFreeString(b);
        }));
    };
    long role = 0, state = 0;
    std::wstring name;
    read(role, state, name);
    EXPECT_EQ(role, ROLE_SYSTEM_TOOLTIP);
    EXPECT_EQ(name, L"Find: sw42");
    EXPECT_EQ(state & STATE_SYSTEM_INVISIBLE, 0);

    client.ClearEvents();
    Type(panel, L"x");
    EXPECT_TRUE(client.WaitForEvent({EVENT_OBJECT_NAMECHANGE, OBJID_CLIENT, CHILDID_SELF}));
    read(role, state, name);
    EXPECT_EQ(name, L"Find: sw42x\r\nNo match");

    EXPECT_TRUE(PumpUntil([&] { return ShownTips(panel).empty(); }, 3000));
    read(role, state, name);
    EXPECT_NE(state & STATE_SYSTEM_INVISIBLE, 0) << "the search ended";
}

// Typed as a keyboard types (the key, then its character), each letter goes into the search's tip
// as it shows, never hidden in between; a key of another kind takes it away.
TEST_F(ManyComponents, TheLettersOfASearchGoIntoItsTipOnShowUntilAnotherKey) {
    auto typeKeys = [&](const std::wstring& text) {
        for (wchar_t c : text) {
            const UINT vk = static_cast<UINT>(towupper(c));
            SendMessageW(panel, WM_KEYDOWN, vk, 1);
            SendMessageW(panel, WM_CHAR, c, 1);
            SendMessageW(panel, WM_KEYUP, vk, 1 | (1u << 30) | (1u << 31));
        }
    };
    typeKeys(L"s");
    HWND tip = FindTextTip(panel);
    ASSERT_NE(tip, nullptr);
    ASSERT_TRUE(IsWindowVisible(tip));
    static int hides;
    static WNDPROC before;
    hides = 0;
    before = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(tip, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(
        +[](HWND w, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
            if (msg == WM_WINDOWPOSCHANGED && (reinterpret_cast<const WINDOWPOS*>(lp)->flags & SWP_HIDEWINDOW)) ++hides;
            return CallWindowProcW(before, w, msg, wp, lp);
        })));
    typeKeys(L"w42x");
    EXPECT_EQ(hides, 0);
    EXPECT_EQ(ShownTips(panel), std::vector<std::wstring>{L"Find: sw42x\r\nNo match"});
    Key(panel, VK_DOWN);
    EXPECT_GT(hides, 0);
    EXPECT_TRUE(ShownTips(panel).empty());
    SetWindowLongPtrW(tip, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(before));
}

// The values are read a batch of components at a time: every component has its line, once, in
// order, with its own values, on both sides of each batch's end.
TEST_F(ManyComponents, CtrlCCopiesEveryComponentOfALargeCircuitOnce) {
    for (int k = 0; k < kCount; ++k) comps[k].TypeEnvCtrl = k;
    const std::wstring text = CopiedTable();
    std::vector<std::wstring> lines;
    for (size_t at = 0, end; (end = text.find(L"\r\n", at)) != std::wstring::npos; at = end + 2)
        lines.push_back(text.substr(at, end - at));
    ASSERT_EQ(lines.size(), static_cast<size_t>(kCount) + 1);
    for (const int k : {0, 1, 1023, 1024, 1025, 2047, 2048, 5000, kCount - 1}) {
        SCOPED_TRACE(k);
        const std::wstring& line = lines[static_cast<size_t>(k) + 1];
        const std::wstring name = std::wstring(kTypes[k % 4]) + std::to_wstring(k);
        EXPECT_EQ(line.substr(0, line.find(L'\t')), name);
        EXPECT_NE(line.find(L"\tswitch\t" + std::to_wstring(k) + L"\t"), std::wstring::npos) << line.size();
    }
}

}  // namespace

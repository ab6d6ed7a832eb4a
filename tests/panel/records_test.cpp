// Components out of view cost a record: what the panel builds at construction and what it builds
// when a control is first needed, during a run and after one.
#include "tests/panel/panel_fixture.h"

#include <oleacc.h>

#include "hostkit/pump.h"
#include "run/aids/panel_aids.h"
#include "run/live_panel.h"

#include <bit>

#include "platform/controls/check_box.h"
#include "platform/controls/dial.h"
#include "platform/controls/label.h"
#include "platform/controls/led.h"
#include "platform/controls/progress_bar.h"
#include "platform/form/accessible_controls.h"
#include "platform/text/sysutils.h"

using namespace testhost;
using namespace platform;

namespace {

class Records : public PanelTest {
protected:
    static int BuiltComponents(const TFenVarnodelt& panel, int count) {
        int built = 0;
        for (int k = 0; k < count; ++k) built += panel.BuiltControls(k).Control != nullptr;
        return built;
    }
    static int BuiltChildren(const TFenVarnodelt& panel) {
        int built = 0;
        for (int p = 0; p < panel.ControlCount(); ++p) built += panel.BuiltControl(p) != nullptr;
        return built;
    }
};

// 3,000 components of three kinds: every one gets its first value and its places, only the first
// screenful is built; one built later is the control construction makes, in its reserved place.
TEST_F(Records, OnlyWhatIsInViewIsBuiltAndEveryComponentHasItsValueAndPlace) {
    constexpr int kCount = 3000;
    for (int k = 0; k < kCount; ++k) {
        if (k % 3 == 0) Add(KindDial, Visual(0, 50, 0x00FF00, 30, 0, false, L"V"));  // 100 steps, at 30
        if (k % 3 == 1) Add(KindCheckBox, Visual(0, 1));
        if (k % 3 == 2) Add(KindLed, Visual(0, 0, 0x0000FF));
    }
    TFenVarnodelt* panel = Open();
    ASSERT_NE(panel, nullptr);
    UpdateWindow(panel->Handle());
    // A dial and its two labels, a check box, an LED and its label.
    EXPECT_EQ(panel->ControlCount(), 2 + kCount / 3 * 6);
    const int built = BuiltComponents(*panel, kCount);
    EXPECT_GT(built, 3);
    EXPECT_LT(built, 40);
    EXPECT_LT(BuiltChildren(*panel), 2 + 3 * built);
    for (int k = 0; k < kCount; ++k) EXPECT_EQ(comps[k].TypeEnvCtrl, k % 3 == 0 ? 15.0 : k % 3 == 1 ? 1.0 : 0.0) << k;

    // Built on demand, far below: as construction would have made it, where it was laid.
    constexpr int kFar = 2997;
    ASSERT_EQ(panel->BuiltControls(kFar).Control, nullptr);
    const int farTop = 55 + (kFar / 3) * (52 + 18 + 18);
    const auto nearSlot = panel->ComponentControls(0);
    const auto farSlot = panel->ComponentControls(kFar);
    auto* dial = dynamic_cast<TDial*>(farSlot.Control);
    ASSERT_NE(dial, nullptr);
    EXPECT_EQ(dial->DesignBounds().top, farTop);
    EXPECT_EQ(dial->Position(), 30);
    EXPECT_EQ(dial->Max(), static_cast<TDial*>(nearSlot.Control)->Max());
    EXPECT_EQ(dial->Color(), static_cast<TColor>(0x00FF00));
    ASSERT_NE(farSlot.ValueLabel, nullptr);
    EXPECT_EQ(farSlot.ValueLabel->Caption(), nearSlot.ValueLabel->Caption());
    EXPECT_EQ(farSlot.ValueLabel->DesignBounds().top, farTop + 25);
    EXPECT_EQ(dial->AccessNameFrom()->Caption(), L"C" + std::to_wstring(kFar));
    // The places taken are the ones reserved: the child order is that of a panel built whole.
    auto* box = dynamic_cast<TCheckBox*>(panel->ComponentControls(kFar + 1).Control);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->Checked());
    EXPECT_EQ(box->DesignBounds().top, farTop + 52);
    EXPECT_EQ(panel->Controls(panel->ControlCount() - 1), box);
    EXPECT_EQ(panel->Controls(panel->ControlCount() - 2), dial);
    EXPECT_EQ(panel->VertScrollBar().Range(), farTop + 52 + 18 + 18);
}

// An LED built during a run shows the value received; after the stop, an LED built shows off as
// the stop leaves every LED, a bar the last value of the run as the stop leaves every bar.
TEST_F(Records, ControlsBuiltDuringAndAfterARunShowWhatTheBuiltOnesShow) {
    constexpr int kCount = 400;
    for (int k = 0; k < kCount; ++k) Add(k % 2 ? KindBar : KindLed, Visual(0, 50, 0x0000FF));
    auto* panel = static_cast<varnodelt::TLivePanel*>(Open());
    for (int k = 0; k < kCount; ++k) comps[k].TypeRecCtrl = k % 2 ? 33.0 : 1.0;
    panel->AM->Click();
    auto* first = dynamic_cast<TLed*>(panel->ComponentControls(0).Control);
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return first->Status(); }));

    ASSERT_EQ(panel->BuiltControls(kCount - 2).Control, nullptr);
    panel->VertScrollBar().SetPosition(panel->VertScrollBar().Range());
    UpdateWindow(panel->Handle());
    auto* last = dynamic_cast<TLed*>(panel->BuiltControls(kCount - 2).Control);
    ASSERT_NE(last, nullptr);
    EXPECT_TRUE(last->Status());

    panel->AM->Click();
    ASSERT_TRUE(PumpUntil([&] { return host.Lines().size() >= 3; }, 3000));
    ASSERT_EQ(panel->BuiltControls(200).Control, nullptr);
    auto* led = dynamic_cast<TLed*>(panel->ComponentControls(200).Control);
    auto* bar = dynamic_cast<TBarGraph*>(panel->ComponentControls(201).Control);
    ASSERT_NE(led, nullptr);
    ASSERT_NE(bar, nullptr);
    panel->BringUpToDate(*led);
    panel->BringUpToDate(*bar);
    EXPECT_FALSE(led->Status());
    EXPECT_EQ(bar->Position(), 33);
    EXPECT_FALSE(last->Status());
}

// A run's passes read and build only what is in view, whatever was built before: the controls
// built out of view (as an accessibility client's walk builds them) are read when shown or read.
TEST_F(Records, APassReadsAndBuildsOnlyWhatIsInViewBuiltOrNot) {
    constexpr int kCount = 3000;
    const uint8_t kinds[] = {KindLed, KindBar, KindSegments};
    for (int k = 0; k < kCount; ++k) Add(kinds[k % 3], Visual(0, 50, 0x0000FF));
    auto* panel = static_cast<varnodelt::TLivePanel*>(Open());
    UpdateWindow(panel->Handle());
    const int built = BuiltComponents(*panel, kCount);
    auto readSinceStart = [&] {
        int read = 0;
        for (int k = 0; k < kCount; ++k) read += panel->History().Extremes(static_cast<uint32_t>(k)) != nullptr;
        return read;
    };
    auto passes = [&](uint32_t n) {
        const uint32_t until = panel->History().Pass() + n;
        return PumpUntil([&] { return panel->History().Pass() >= until; }, 3000);
    };
    panel->AM->Click();
    ASSERT_TRUE(passes(5));
    EXPECT_EQ(BuiltComponents(*panel, kCount), built);
    const int read = readSinceStart();
    EXPECT_GT(read, 3);
    EXPECT_LE(read, built);

    for (int k = 0; k < kCount; ++k) panel->ComponentControls(k);
    ASSERT_EQ(BuiltComponents(*panel, kCount), kCount);
    ASSERT_TRUE(passes(5));
    EXPECT_EQ(readSinceStart(), read);
    EXPECT_EQ(panel->History().Extremes(kCount - 1), nullptr);
    panel->AM->Click();
    ASSERT_TRUE(PumpUntil([&] { return host.Lines().size() >= 3; }, 3000));
}

// Finding and copying read every component, built or not, and build only what they show.
TEST_F(Records, FindAndCopyReachEveryComponentAndBuildOnlyTheFoundOne) {
    constexpr int kCount = 2000;
    for (int k = 0; k < kCount; ++k) Add(KindLed, Visual(0, 0, 0x0000FF), k == 1500 ? L"Q" : L"C");
    auto* panel = static_cast<varnodelt::TLivePanel*>(Open());
    UpdateWindow(panel->Handle());
    const int before = BuiltComponents(*panel, kCount);
    const std::wstring table = panel->Aids().Copy().TableText();
    EXPECT_NE(table.find(L"\r\nC1999\t"), std::wstring::npos);
    EXPECT_NE(table.find(L"\r\nQ1500\t"), std::wstring::npos);
    EXPECT_EQ(BuiltComponents(*panel, kCount), before);
    panel->Aids().Search().TypeAhead(L'q');
    EXPECT_EQ(panel->FocusedControl(), panel->BuiltControls(1500).Control);
    EXPECT_NE(panel->FocusedControl(), nullptr);
    EXPECT_LE(BuiltComponents(*panel, kCount), before + 1 + 40);  // the screenful scrolled to, once painted
}

// Each digit's copied cell is the one its own code shows, equal codes side by side or not.
TEST_F(Records, ACopiedDigitCellIsThatOfItsOwnCode) {
    const uint64_t codes[] = {0xF7, 0xF7, 0x06, 0xF7 | 8, 0x01, 0x06};
    const wchar_t* const point = platform::DecimalSeparator() == L',' ? L"8," : L"8.";
    const std::wstring cells[] = {L"8", L"8", L"1", point, L"0x1", L"1"};
    for (size_t k = 0; k < std::size(codes); ++k) Add(KindSegments, Visual(0, 0, 0x0000FF, 0, 0, true));
    auto* panel = static_cast<varnodelt::TLivePanel*>(Open());
    for (size_t k = 0; k < std::size(codes); ++k) comps[k].TypeRecCtrl = std::bit_cast<double>(codes[k]);
    const std::wstring table = panel->Aids().Copy().TableText();
    size_t at = table.find(L"\r\n") + 2;
    for (size_t k = 0; k < std::size(codes); ++k) {
        const size_t end = table.find(L"\r\n", at);
        ASSERT_NE(end, std::wstring::npos);
        std::wstring line = table.substr(at, end - at);
        for (int tab = 0; tab < 3; ++tab) line.erase(0, line.find(L'\t') + 1);
        EXPECT_EQ(line.substr(0, line.find(L'\t')), cells[k]) << k;
        at = end + 2;
    }
}


// ---- Controls out of view for long go back to their records ----

class Dropped : public Records {
protected:
    // Scrolls to the end, then waits until the form gave component `gone` back to its record.
    bool ScrolledAwayFrom(TFenVarnodelt& panel, int gone) {
        panel.VertScrollBar().SetPosition(panel.VertScrollBar().Range());
        UpdateWindow(panel.Handle());
        return PumpUntil([&] { return panel.BuiltControls(gone).Control == nullptr; }, 3000);
    }
    void ScrollToTop(TFenVarnodelt& panel) {
        panel.VertScrollBar().SetPosition(0);
        UpdateWindow(panel.Handle());
    }
    static POINT CentreOf(const TControl& c) { return {c.Left() + c.Width() / 2, c.Top() + c.Height() / 2}; }
};

// What the operator set and what the run showed come back with the controls, the host told
// nothing new; an accessibility client's child id names the same control all along; a pass of the
// run with the controls gone reads what is in view and nothing freed.
TEST_F(Dropped, AComponentScrolledFarAwayAndBackShowsWhatItShowedAndKeepsItsAccessibleId) {
    constexpr int kCount = 600;
    Add(KindDial, Visual(0, 50, 0x00FF00, 30, 0, false, L"V"));
    Add(KindCheckBox, Visual(0, 1));
    Add(KindLed, Visual(0, 0, 0x0000FF));
    Add(KindBar, Visual(0, 100, 0x0000FF));
    Add(KindDial, Visual(1, 6, 0, 0, 1, true, L"Ohm"));  // logarithmic, never turned
    for (int k = 5; k < kCount; ++k) Add(KindLed, Visual(0, 0, 0x0000FF));
    auto* panel = static_cast<varnodelt::TLivePanel*>(Open());
    ASSERT_NE(panel, nullptr);
    UpdateWindow(panel->Handle());
    auto* dial = dynamic_cast<TDial*>(panel->ComponentControls(0).Control);
    auto* box = dynamic_cast<TCheckBox*>(panel->ComponentControls(1).Control);
    ASSERT_NE(dial, nullptr);
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(panel->SetDialValue(*dial, 40.0));
    box->SetChecked(false);
    const int position = dial->Position();
    const std::wstring caption = panel->ComponentControls(0).ValueLabel->Caption();
    const std::wstring logCaption = panel->ComponentControls(4).ValueLabel->Caption();
    const double sent[] = {comps[0].TypeEnvCtrl, comps[1].TypeEnvCtrl, comps[4].TypeEnvCtrl};
    ASSERT_EQ(sent[0], 40.0);
    ASSERT_EQ(sent[1], 0.0);

    comps[2].TypeRecCtrl = 1.0;
    comps[3].TypeRecCtrl = 40.0;
    panel->AM->Click();
    auto* led = dynamic_cast<TLed*>(panel->ComponentControls(2).Control);
    ASSERT_NE(led, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return led->Status(); }));

    // The client holds the dial's id and reads it while the dial is gone and after.
    IAccessible* client = nullptr;
    ASSERT_EQ(AccessibleObjectFromWindow(panel->Handle(), OBJID_CLIENT, __uuidof(IAccessible),
                                         reinterpret_cast<void**>(&client)),
              S_OK);
    const long id = panel->AccessibleControls().ChildId(*dial);
    auto read = [&](HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, BSTR*)) {
        VARIANT child{};
        child.vt = VT_I4;
        child.lVal = id;
        BSTR text = nullptr;
        std::wstring out = (client->*get)(child, &text) == S_OK && text ? text : L"?";
        SysFreeString(text);
        return out;
    };
    const std::wstring name = read(&IAccessible::get_accName), value = read(&IAccessible::get_accValue);
    ASSERT_EQ(name, L"C0");

    const int childCount = panel->ControlCount();
    ASSERT_TRUE(ScrolledAwayFrom(*panel, 0));
    for (int k = 1; k < 5; ++k) EXPECT_EQ(panel->BuiltControls(k).Control, nullptr) << k;
    EXPECT_EQ(panel->ControlCount(), childCount) << "the places stay";
    // Passes run with the controls gone.
    const uint32_t until = panel->History().Pass() + 3;
    ASSERT_TRUE(PumpUntil([&] { return panel->History().Pass() >= until; }, 3000));
    EXPECT_EQ(read(&IAccessible::get_accName), name);
    EXPECT_EQ(read(&IAccessible::get_accValue), value);
    client->Release();
    // Built again out of view, the outputs show what they showed when they went, not what has
    // come since; drawn, they show that.
    comps[2].TypeRecCtrl = 0.0;
    comps[3].TypeRecCtrl = 10.0;
    panel->BuildReserved(2);
    panel->BuildReserved(3);
    led = dynamic_cast<TLed*>(panel->BuiltControls(2).Control);
    auto* bar = dynamic_cast<TBarGraph*>(panel->BuiltControls(3).Control);
    ASSERT_NE(led, nullptr);
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(led->Status());
    EXPECT_EQ(bar->Position(), 40);

    ScrollToTop(*panel);
    dial = dynamic_cast<TDial*>(panel->BuiltControls(0).Control);
    box = dynamic_cast<TCheckBox*>(panel->BuiltControls(1).Control);
    ASSERT_NE(dial, nullptr);
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(panel->BuiltControls(2).Control, led);
    ASSERT_EQ(panel->BuiltControls(3).Control, bar);
    EXPECT_EQ(dial->Position(), position);
    EXPECT_EQ(panel->BuiltControls(0).ValueLabel->Caption(), caption);
    EXPECT_EQ(panel->BuiltControls(4).ValueLabel->Caption(), logCaption);
    EXPECT_FALSE(box->Checked());
    EXPECT_FALSE(led->Status());
    EXPECT_EQ(bar->Position(), 10);
    EXPECT_EQ(panel->AccessibleControls().ChildId(*dial), id);
    EXPECT_EQ(comps[0].TypeEnvCtrl, sent[0]);
    EXPECT_EQ(comps[1].TypeEnvCtrl, sent[1]);
    EXPECT_EQ(comps[4].TypeEnvCtrl, sent[2]);
    // Built again, it works as before: the check box sends its click.
    box->Toggle();
    EXPECT_EQ(comps[1].TypeEnvCtrl, 1.0);
}

// Paging through every component leaves a few pages of them built, not everything seen.
TEST_F(Dropped, PagingThroughEverythingKeepsAFewPagesBuilt) {
    constexpr int kCount = 3000;
    for (int k = 0; k < kCount; ++k) Add(k % 2 ? KindLed : KindDial, Visual(0, 50, 0x0000FF));
    TFenVarnodelt* panel = Open();
    ASSERT_NE(panel, nullptr);
    UpdateWindow(panel->Handle());
    const int page = BuiltComponents(*panel, kCount);
    int most = 0;
    while (panel->VertScrollBar().Position() + panel->ClientHeight() < panel->VertScrollBar().Range()) {
        SendMessageW(panel->Handle(), WM_VSCROLL, SB_PAGEDOWN, 0);
        UpdateWindow(panel->Handle());
        hostkit::Pump();
        most = std::max(most, BuiltComponents(*panel, kCount));
    }
    EXPECT_NE(panel->BuiltControls(kCount - 1).Control, nullptr);
    EXPECT_EQ(panel->BuiltControls(0).Control, nullptr);
    EXPECT_LE(most, 7 * page) << "the view and two pages above and below it, with some slack";
    EXPECT_LE(BuiltChildren(*panel), 2 + 3 * 7 * page);
}

// The control with the focus, under the pointer or holding the capture stays built however far
// the panel scrolls, while its neighbour goes back to its record.
enum class THeld { Focus, Hover, Capture };

class Held : public Dropped, public ::testing::WithParamInterface<THeld> {};

TEST_P(Held, ControlStaysBuiltWhileItsNeighbourGoes) {
    const THeld held = GetParam();
    Add(KindCheckBox, Visual(0, 1));
    for (int k = 1; k < 600; ++k) Add(KindLed, Visual(0, 0, 0x0000FF));
    TFenVarnodelt* panel = Open();
    ASSERT_NE(panel, nullptr);
    UpdateWindow(panel->Handle());
    // The check box takes the focus; an LED takes none, so that the pointer and the capture are
    // all it has.
    const int keptAt = held == THeld::Focus ? 0 : 1, goneAt = held == THeld::Focus ? 1 : 0;
    TControl* kept = panel->ComponentControls(keptAt).Control;
    ASSERT_NE(kept, nullptr);
    const POINT at = CentreOf(*kept);
    if (held == THeld::Focus) panel->SetFocusedControl(kept);
    if (held == THeld::Hover) SendMessageW(panel->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
    if (held == THeld::Capture) SendMessageW(panel->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    ASSERT_TRUE(ScrolledAwayFrom(*panel, goneAt));
    EXPECT_EQ(panel->BuiltControls(keptAt).Control, kept);
    if (held == THeld::Focus) {
        EXPECT_EQ(panel->FocusedControl(), kept);
    }
    if (held == THeld::Capture) SendMessageW(panel->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
}

INSTANTIATE_TEST_SUITE_P(FocusHoverCapture, Held, ::testing::Values(THeld::Focus, THeld::Hover, THeld::Capture));


// Pasted into a spreadsheet, no text cell of the copied table runs as a formula: a name, a unit
// or a digit's cell that begins with '=', '+', '-' or '@' follows an apostrophe. Numbers, negative
// ones too, stay numbers.
TEST_F(Records, ACopiedTextCellThatASpreadsheetWouldRunFollowsAnApostrophe) {
    Add(KindLed, Visual(0, 0, 0x0000FF), L"=HYPERLINK");   // 0
    Add(KindLed, Visual(0, 0, 0x0000FF), L"+A");           // 1
    Add(KindLed, Visual(0, 0, 0x0000FF), L"@B");           // 2
    Add(KindDial, Visual(-5, 5, 0, 20, 0, false, L"-V"), L"-D");  // 3: sends -3
    Add(KindLed, Visual(0, 0, 0x0000FF), L"R=");           // 4
    auto* panel = static_cast<varnodelt::TLivePanel*>(Open());
    comps[0].TypeRecCtrl = -1.5;
    const std::wstring table = panel->Aids().Copy().TableText();
    std::vector<std::vector<std::wstring>> rows;
    for (size_t at = table.find(L"\r\n") + 2; at < table.size();) {
        const size_t end = table.find(L"\r\n", at);
        ASSERT_NE(end, std::wstring::npos);
        std::vector<std::wstring> cells;
        for (size_t from = at;;) {
            const size_t tab = table.find(L'\t', from);
            if (tab == std::wstring::npos || tab > end) {
                cells.push_back(table.substr(from, end - from));
                break;
            }
            cells.push_back(table.substr(from, tab - from));
            from = tab + 1;
        }
        rows.push_back(cells);
        at = end + 2;
    }
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0][0], L"'=HYPERLINK0");
    EXPECT_EQ(rows[0][3], L"-1.5");
    EXPECT_EQ(rows[1][0], L"'+A1");
    EXPECT_EQ(rows[2][0], L"'@B2");
    EXPECT_EQ(rows[3][0], L"'-D3");
    EXPECT_EQ(rows[3][2], L"-3");
    EXPECT_EQ(rows[3][4], L"'-V");
    EXPECT_EQ(rows[4][0], L"R=4");
}

}  // namespace

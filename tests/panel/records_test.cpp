// Components out of view cost a record: what the panel builds at construction and what it builds
// when a control is first needed, during a run and after one.
#include "tests/panel/panel_fixture.h"

#include "run/aids/panel_aids.h"
#include "run/live_panel.h"

#include <bit>

#include "platform/controls/check_box.h"
#include "platform/controls/dial.h"
#include "platform/controls/label.h"
#include "platform/controls/led.h"
#include "platform/controls/progress_bar.h"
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

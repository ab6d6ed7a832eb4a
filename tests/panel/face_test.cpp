// The values on the panel's face: beside its name each LED, digit and bar shows what it shows,
// in the display format at the panel's digits; they follow a run, a stop leaves what it leaves,
// and the context menu's choices (TLivePanel::ApplyView) reword or hide them.
#include <bit>

#include "platform/controls/dial.h"
#include "platform/controls/label.h"
#include "platform/controls/led.h"
#include "platform/controls/progress_bar.h"
#include "platform/controls/seven_segment.h"
#include "platform/text/display_number.h"
#include "platform/form/accessible_controls.h"
#include "platform/text/sysutils.h"
#include "run/base/view_menu.h"
#include "run/aids/face_values.h"
#include "run/live_panel.h"
#include "tests/panel/panel_fixture.h"

using namespace testhost;
using namespace platform;

namespace {

class Face : public PanelTest {
protected:
    varnodelt::TLivePanel* panel = nullptr;
    TLed* led = nullptr;
    TSegmentDisplay* digit = nullptr;
    TBarGraph* bar = nullptr;

    void OpenSample() {
        Add(KindLed, Visual(0, 0, 0x00FF00));                    // 0
        Add(KindSegments, Visual(0, 0, 0x0000FF, 0, 0, true));   // 1
        Add(KindBar, Visual(10, 50, 0, 0, 0, false, L"A"));     // 2
        Add(KindDial, Visual(0, 50, 0, 0, 0.5, false, L"V"));    // 3
        panel = dynamic_cast<varnodelt::TLivePanel*>(Open());
        ASSERT_NE(panel, nullptr);
        led = ControlOf<TLed>(*panel, 0);
        digit = ControlOf<TSegmentDisplay>(*panel, 1);
        bar = ControlOf<TBarGraph>(*panel, 2);
        ASSERT_TRUE(led && digit && bar);
    }
    static std::wstring FaceOf(TControl* c) {
        auto* label = dynamic_cast<TLabel*>(c->AccessNameFrom());
        return label ? std::wstring(label->ValueText()) : L"(no label)";
    }
    static std::wstring Blank(const std::wstring& s) {
        std::wstring out = s;
        for (wchar_t& ch : out)
            if (ch == L'_') ch = kNumberUnitBlank;
        return out;
    }
    bool FacesAre(const std::wstring& l, const std::wstring& d, const std::wstring& b) {
        return PumpUntil([&] { return FaceOf(led) == l && FaceOf(digit) == d && FaceOf(bar) == Blank(b); }, 3000);
    }
    std::string Seen() {
        std::string s;
        for (TControl* c : {static_cast<TControl*>(led), static_cast<TControl*>(digit), static_cast<TControl*>(bar)})
            for (wchar_t ch : FaceOf(c) + L"|") s += ch < 0x80 ? static_cast<char>(ch) : '_';
        return s;
    }
};

TEST_F(Face, TheValuesFollowARunAndAStopLeavesWhatTheControlsShow) {
    OpenSample();
    EXPECT_TRUE(FacesAre(L"dark", L"", L"")) << "as made: the LED dark, nothing read yet; " << Seen();
    const std::wstring point = std::wstring(L"0") + DecimalSeparator();
    comps[0].TypeRecCtrl = 1.0;
    comps[1].TypeRecCtrl = std::bit_cast<double>(uint64_t{0xBF});  // 0 and its point
    comps[2].TypeRecCtrl = 33.3333;
    panel->AM->Click();
    EXPECT_TRUE(FacesAre(L"lit", point, L"33.33_A")) << Seen();
    comps[2].TypeRecCtrl = 0.0125;  // below the bar's threshold, in another prefix
    comps[0].TypeRecCtrl = 0.0;
    EXPECT_TRUE(FacesAre(L"dark", point, L"12.5_mA")) << Seen();
    // A client reads the bar's value received with its unit, not its position, and hears that it
    // is in its error band; the dial's value sent, as the same format writes it.
    TAccessibleControls& access = panel->AccessibleControls();
    const TAccessInfo barInfo = access.InfoOf(*bar);
    EXPECT_EQ(barInfo.Value, Blank(L"12.5_mA"));
    EXPECT_EQ(barInfo.Description.substr(0, 5), L"error") << std::string(barInfo.Description.begin(), barInfo.Description.end());
    auto* dial = ControlOf<TDial>(*panel, 3);
    ASSERT_TRUE(panel->SetDialValue(*dial, 12.5));
    EXPECT_EQ(access.InfoOf(*dial).Value, Blank(L"12.5_V"));
    panel->AM->Click();
    // The LED and the digit are switched off; the bar keeps its last value, and says it.
    EXPECT_TRUE(FacesAre(L"dark", L"", L"12.5_mA")) << Seen();
    EXPECT_TRUE(PumpUntil([&] { return host.Lines().size() >= 3; }, 3000));
}

TEST_F(Face, TheDigitsRewordAndTheSwitchHidesTheValuesEvenDuringARun) {
    OpenSample();
    comps[2].TypeRecCtrl = 12.3456;
    panel->AM->Click();
    ASSERT_TRUE(FacesAre(L"dark", L"", L"12.35_A")) << Seen();
    auto* barLabel = dynamic_cast<TLabel*>(bar->AccessNameFrom());
    const int shownWidth = barLabel->Width();
    EXPECT_GE(panel->Face().WidestLabelWidth(), shownWidth);

    const struct {
        int digits;
        const wchar_t* bar;
    } cases[] = {{3, L"12.3_A"}, {6, L"12.3456_A"}, {0, L"12.3456_A"}, {4, L"12.35_A"}};
    for (const auto& c : cases) {
        panel->ApplyView({c.digits, true});
        EXPECT_EQ(panel->View().digits, c.digits);
        EXPECT_TRUE(FacesAre(L"dark", L"", c.bar)) << c.digits << " digits: " << Seen();
    }
    comps[2].TypeRecCtrl = 1e-20;
    panel->ApplyView({0, true});
    EXPECT_TRUE(FacesAre(L"dark", L"", L"1E-20_A")) << Seen();

    // Hidden: the passes go on and bring none back; the label is as narrow as its name.
    panel->ApplyView({4, false});
    EXPECT_FALSE(panel->View().valuesOnFace);
    EXPECT_TRUE(FacesAre(L"", L"", L"")) << Seen();
    comps[0].TypeRecCtrl = 1.0;
    ASSERT_TRUE(PumpUntil([&] { return led->Status(); }, 3000));
    PumpFor(100);  // a few passes more
    EXPECT_TRUE(FacesAre(L"", L"", L"")) << Seen();
    EXPECT_LT(barLabel->Width(), shownWidth);
    EXPECT_EQ(barLabel->Caption(), L"C2") << "the name stays";
    // Shown again: at once, as the controls show now.
    panel->ApplyView({4, true});
    EXPECT_TRUE(FacesAre(L"lit", L"", L"1E-20_A")) << Seen();
    panel->AM->Click();
    EXPECT_TRUE(PumpUntil([&] { return host.Lines().size() >= 3; }, 3000));
}

TEST_F(Face, TheMenusViewItemsCheckTheChoiceAndEachCommandGivesItsView) {
    OpenSample();
    HMENU menu = CreatePopupMenu();
    varnodelt::AppendViewMenu(menu, {6, false});
    ASSERT_EQ(GetMenuItemCount(menu), 2);
    auto text = [](HMENU m, UINT at) {
        wchar_t buf[64] = {};
        GetMenuStringW(m, at, buf, 64, MF_BYPOSITION);
        return std::wstring(buf);
    };
    auto checked = [](HMENU m, UINT at) { return (GetMenuState(m, at, MF_BYPOSITION) & MF_CHECKED) != 0; };
    HMENU digits = GetSubMenu(menu, 0);
    ASSERT_NE(digits, nullptr);
    EXPECT_EQ(text(menu, 0), L"Significant digits");
    ASSERT_EQ(GetMenuItemCount(digits), 4);
    const struct {
        const wchar_t* item;
        int digits;
    } choices[] = {{L"3", 3}, {L"4", 4}, {L"6", 6}, {L"Exact value", 0}};
    for (UINT k = 0; k < 4; ++k) {
        EXPECT_EQ(text(digits, k), choices[k].item);
        EXPECT_EQ(checked(digits, k), choices[k].digits == 6);
        const auto view = varnodelt::ViewAfter(GetMenuItemID(digits, static_cast<int>(k)), {6, false});
        ASSERT_TRUE(view.has_value());
        EXPECT_EQ(*view, (varnodelt::TViewSettings{choices[k].digits, false}));
    }
    EXPECT_EQ(text(menu, 1), L"Show values");
    EXPECT_FALSE(checked(menu, 1));
    EXPECT_EQ(varnodelt::ViewAfter(GetMenuItemID(menu, 1), {6, false}), (varnodelt::TViewSettings{6, true}));
    EXPECT_EQ(varnodelt::ViewAfter(1, {6, false}), std::nullopt) << "the recording's command";
    DestroyMenu(menu);
}

}  // namespace

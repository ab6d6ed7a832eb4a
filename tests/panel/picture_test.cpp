// A constructed panel with one component of each kind, as a picture: the pixels that show the
// construction worked, and a PNG for a person to look at.
#include <bit>
#include <cstdlib>
#include <string>

#include "hostkit/picture.h"
#include "tests/panel/panel_fixture.h"

#include "platform/controls/check_box.h"
#include "platform/controls/dial.h"
#include "platform/controls/led.h"
#include "platform/controls/progress_bar.h"
#include "platform/controls/seven_segment.h"

using namespace testhost;
using namespace platform;
using namespace hostkit;

namespace {

class Picture : public PanelTest {
protected:
    // One component of each kind, the LED lit and the digit showing 8 with its point.
    TFenVarnodelt* OpenEveryKind() {
        Add(KindCheckBox, Visual(0, 1, clSilver), L"Switch", kCompoLib);
        Add(KindLed, Visual(0, 0, 0x0000FF), L"Lamp");
        Add(KindDial, Visual(0, 12, 0x00C0FF, 25, 0, false, L"V"), L"Supply");
        Add(KindDial, Visual(1, 6, 0xFFC080, 0, 10, true, L"Ohm", true), L"Trim");
        Add(KindSegments, Visual(0, 0, 0x0000FF, 0, 0, true), L"Digit");
        Add(KindBar, Visual(0, 60, 0x00A000), L"Level");
        Add(KindBar, Visual(20, 70, 0xC00000, 60, 0, true), L"Tank");
        math.SetText(L"10", 0);
        TFenVarnodelt* panel = Open();
        comps[1].TypeRecCtrl = 1.0;
        comps[4].TypeRecCtrl = std::bit_cast<double>(uint64_t{0xF7 | 8});
        // These two alone show a received value; the bars keep their first positions.
        for (TControl* c : {static_cast<TControl*>(ControlOf<TLed>(*panel, 1)),
                            static_cast<TControl*>(ControlOf<TSegmentDisplay>(*panel, 4))}) {
            c->MarkStale();
            panel->BringUpToDate(*c);
        }
        PumpFor(50);
        return panel;
    }

    // The panel of OpenEveryKind at `dpi` is its 96 layout with every edge scaled.
    void ExpectScaled(TFenVarnodelt& panel, int dpi) {
        auto s = [dpi](int v) { return MulDiv(v, dpi, 96); };
        auto same = [](const RECT& a, const RECT& b) { return EqualRect(&a, &b) != FALSE; };
        EXPECT_EQ(panel.PixelsPerInch(), dpi);
        // The design's width at least, wider where its caption with the recording mark needs it.
        EXPECT_GE(panel.ClientWidth(), s(204));
        EXPECT_EQ(panel.ClientHeight(), s(506));
        // Check box at 55, LED at 73, dials at 91 and 143, digit at 195, bars at 226 and 244.
        struct Place {
            const TControl* control;
            RECT at96;
        };
        for (const Place& p : {Place{panel.LedFoncTrl, {152, 8, 169, 25}}, Place{panel.AM, {103, 8, 146, 33}},
                               Place{ControlOf<TCheckBox>(panel, 0), {5, 55, 102, 72}},
                               Place{ControlOf<TLed>(panel, 1), {5, 73, 22, 90}},
                               Place{ControlOf<TDial>(panel, 3), {5, 143, 56, 194}},
                               Place{ControlOf<TSegmentDisplay>(panel, 4), {5, 195, 25, 225}},
                               Place{ControlOf<TBarGraph>(panel, 6), {5, 244, 22, 304}}}) {
            ASSERT_NE(p.control, nullptr);
            const RECT scaled{s(p.at96.left), s(p.at96.top), s(p.at96.right), s(p.at96.bottom)};
            EXPECT_TRUE(same(p.control->BoundsRect(), scaled)) << p.control->Left() << "," << p.control->Top();
        }
        EXPECT_EQ(panel.VertScrollBar().Range(), s(305));
        const TPicture client = CaptureForm(panel);
        ASSERT_EQ(client.Width, panel.ClientWidth());
        EXPECT_EQ(client.Pixel(s(13), s(81)), 0x0000FFu) << "the lit LED";
        auto* bar = ControlOf<TBarGraph>(panel, 5);
        EXPECT_EQ(client.Pixel(bar->Left() + s(20), bar->Top() + s(8)), 0x00A000u);
        EXPECT_EQ(client.Pixel(bar->Left() + s(140), bar->Top() + s(8)), clSilver);
        // The labels' text is in the scaled font: taller than the unscaled line.
        EXPECT_GT(ControlOf<TDial>(panel, 2) ? panel.TextExtent(L"Supply2").cy : 0, s(11));
    }
};

TEST_F(Picture, ThePanelAtTheDisplaysDpiIsThe96PanelScaled) {
    // 96 unless the run's Wine prefix sets LogPixels (and says so here).
    const char* expected = std::getenv("VARNODELT_EXPECT_DPI");
    const int dpi = expected ? std::atoi(expected) : 96;
    TFenVarnodelt* panel = OpenEveryKind();
    ExpectScaled(*panel, dpi);
    const std::wstring file = L"panel-" + std::to_wstring(dpi) + L"dpi.png";
    EXPECT_TRUE(CaptureFramedForm(*panel).SaveToPng(file.c_str()));
}

TEST_F(Picture, APanelToldOfANewDpiTakesTheLayoutOfOneMadeThere) {
    TFenVarnodelt* panel = OpenEveryKind();
    const int from = panel->PixelsPerInch();
    for (int dpi : {144, 192, 96, from}) {
        SCOPED_TRACE(testing::Message() << dpi << " dpi");
        // Within the test display at every DPI here.
        RECT suggested{20, 10, 20 + MulDiv(260, dpi, 96), 10 + MulDiv(400, dpi, 96)};
        SendMessageW(panel->Handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
        RECT window{};
        GetWindowRect(panel->Handle(), &window);
        EXPECT_TRUE(EqualRect(&window, &suggested))
            << window.left << "," << window.top << " " << window.right - window.left << "x" << window.bottom - window.top;
        auto s = [dpi](int v) { return MulDiv(v, dpi, 96); };
        auto* led = ControlOf<TLed>(*panel, 1);
        EXPECT_EQ(led->Top(), s(73));
        EXPECT_EQ(led->Height(), s(90) - s(73));
        EXPECT_EQ(panel->VertScrollBar().Range(), s(305));
        const TPicture client = CaptureForm(*panel);
        EXPECT_EQ(client.Pixel(s(13), s(81)), 0x0000FFu);
    }
}

TEST_F(Picture, AConstructedPanelShowsEachKindInItsColours) {
    TFenVarnodelt* panel = OpenEveryKind();
    // One pass: the LED and the digit from their received values, the bars at their first positions.
    comps[5].TypeRecCtrl = 60;
    comps[6].TypeRecCtrl = 70;
    SendMessageW(panel->Handle(), WM_AFF_MES, 0, 0);
    PumpFor(50);

    const TPicture client = CaptureForm(*panel);
    ASSERT_GT(client.Width, 0);
    auto* led = ControlOf<TLed>(*panel, 1);
    EXPECT_EQ(client.Pixel(led->Left() + 8, led->Top() + 8), 0x0000FFu);
    auto* bar = ControlOf<TBarGraph>(*panel, 5);
    EXPECT_EQ(client.Pixel(bar->Left() + 20, bar->Top() + 8), 0x00A000u);
    EXPECT_EQ(client.Pixel(bar->Left() + 140, bar->Top() + 8), clSilver);
    EXPECT_EQ(client.Pixel(200, 500), clSilver);

    const TPicture window = CaptureFramedForm(*panel);
    EXPECT_TRUE(window.SaveToPng(L"panel-constructed.png"));
}

// High contrast, which Wine cannot switch on, given through the platform's seam: the panel and
// each control in the system's colours for what each part is, none of their own, the unlit LED
// hollow and the bar in error hatched; back in their own colours once it is off again.
TEST_F(Picture, InHighContrastThePanelPaintsInTheSystemsColoursAndKeepsItsMarks) {
    struct Seam {
        ~Seam() { SetHighContrastForTesting(std::nullopt); }
    } seam;
    TFenVarnodelt* panel = OpenEveryKind();
    auto* tank = ControlOf<TBarGraph>(*panel, 6);
    comps[6].TypeRecCtrl = 10;  // at or below its minimum of 20: in error
    tank->MarkStale();
    panel->BringUpToDate(*tank);
    ASSERT_EQ(tank->State(), pbsError);

    const COLORREF window = GetSysColor(COLOR_WINDOW), text = GetSysColor(COLOR_WINDOWTEXT),
                   highlight = GetSysColor(COLOR_HIGHLIGHT), face = GetSysColor(COLOR_BTNFACE);
    SetHighContrastForTesting(true);
    SendMessageW(panel->Handle(), WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST, 0);
    const TPicture client = CaptureForm(*panel);
    EXPECT_EQ(client.Pixel(200, 500), window) << "the panel";
    auto* lamp = ControlOf<TLed>(*panel, 1);
    EXPECT_EQ(client.Pixel(lamp->Left() + 8, lamp->Top() + 8), highlight) << "the lit LED";
    const TLed* run = panel->LedFoncTrl;
    EXPECT_EQ(client.Pixel(run->Left() + 8, run->Top() + 8), window) << "the unlit run LED, hollow";
    EXPECT_EQ(client.Pixel(run->Left() + 8, run->Top() + 1), text) << "its ring";
    auto* level = ControlOf<TBarGraph>(*panel, 5);
    EXPECT_EQ(client.Pixel(level->Left() + 20, level->Top() + 8), highlight) << "a bar";
    EXPECT_EQ(client.Pixel(level->Left() + 140, level->Top() + 8), window) << "its track";
    const RECT tankInside{tank->Left() + 2, tank->Top() + 2, tank->Left() + tank->Width() - 2,
                          tank->Top() + tank->Height() - 2};
    EXPECT_GT(client.CountColor(tankInside, text), 20) << "the error's hatching";
    auto* digit = ControlOf<TSegmentDisplay>(*panel, 4);
    EXPECT_GT(client.CountColor(digit->BoundsRect(), highlight), 20) << "the lit segments";
    auto* dial = ControlOf<TDial>(*panel, 2);
    EXPECT_GT(client.CountColor(dial->BoundsRect(), face), 200) << "the dial's face";
    EXPECT_GT(client.CountColor(ValueLabel(*panel, 2)->BoundsRect(), text), 0) << "a value label's text, not blue";
    // None of the panel's or the components' own colours is left.
    const RECT all{0, 0, client.Width, client.Height};
    for (COLORREF own : {COLORREF{clSilver}, COLORREF{0x0000FF}, COLORREF{0x00A000}, COLORREF{0x00C0FF}, COLORREF{0xFFC080},
                         COLORREF{0xC00000}, COLORREF{clBlue}, COLORREF{clBlack}, COLORREF{clLime}}) {
        if (own == window || own == text || own == highlight || own == face || own == GetSysColor(COLOR_GRAYTEXT))
            continue;
        EXPECT_EQ(client.CountColor(all, own), 0) << std::hex << own;
    }
    EXPECT_TRUE(CaptureFramedForm(*panel).SaveToPng(L"panel-high-contrast.png"));

    // Each of the two messages repaints the whole panel, and the own colours come back.
    SetHighContrastForTesting(false);
    for (UINT message : {UINT{WM_SETTINGCHANGE}, UINT{WM_SYSCOLORCHANGE}}) {
        ValidateRect(panel->Handle(), nullptr);
        SendMessageW(panel->Handle(), message, 0, 0);
        RECT update{};
        EXPECT_TRUE(GetUpdateRect(panel->Handle(), &update, FALSE)) << message;
        EXPECT_EQ(update.bottom - update.top, panel->ClientHeight()) << message;
    }
    const TPicture own = CaptureForm(*panel);
    EXPECT_EQ(own.Pixel(200, 500), clSilver);
    EXPECT_EQ(own.Pixel(lamp->Left() + 8, lamp->Top() + 8), 0x0000FFu);
}

}  // namespace

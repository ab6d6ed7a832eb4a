// A constructed panel with one component of each kind, as a picture: the pixels that show the
// construction worked, and a PNG for a person to look at.
#include <bit>

#include "platform/picture.h"
#include "tests/panel/panel_fixture.h"

using namespace testhost;
using namespace platform;

namespace {

class Picture : public PanelTest {};

TEST_F(Picture, AConstructedPanelShowsEachKindInItsColours) {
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
    // One pass: the LED and the digit from their received values, the bars at their first positions.
    comps[5].TypeRecCtrl = 60;
    comps[6].TypeRecCtrl = 70;
    SendMessageW(panel->Handle(), WM_AFF_MES, 0, 0);
    PumpFor(50);

    const TPicture client = CaptureForm(*panel);
    ASSERT_GT(client.Width, 0);
    auto* led = ControlOf<TJvLED>(*panel, 1);
    EXPECT_EQ(client.Pixel(led->Left() + 8, led->Top() + 8), 0x0000FFu);
    auto* bar = ControlOf<TJvProgressBar>(*panel, 5);
    EXPECT_EQ(client.Pixel(bar->Left() + 20, bar->Top() + 8), 0x00A000u);
    EXPECT_EQ(client.Pixel(bar->Left() + 140, bar->Top() + 8), clSilver);
    EXPECT_EQ(client.Pixel(200, 500), clSilver);

    const TPicture window = CaptureWindow(*panel);
    EXPECT_TRUE(window.SaveToPng(L"panel-constructed.png"));
}

}  // namespace

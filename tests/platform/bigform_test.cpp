// A form of 65,535 windowless controls opens, scrolls to its last control and draws it quickly.
#include <chrono>
#include <iostream>
#include <string>

#include "tests/platform/fixture.h"

#include "platform/controls/dial.h"
#include "platform/controls/label.h"
#include "platform/controls/led.h"

using namespace platform;
using namespace hostkit;
using fixture::CountColour;

namespace {

using Clock = std::chrono::steady_clock;

// A floating-point duration converts without duration_cast and keeps fractions of a millisecond,
// which the averages per page and per mouse move need.
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The phases share one form and run in order, each between two clock readings; t5 is read last, so
// freeing is t5 - t8. UpdateWindow paints before it returns, which puts the paint inside the
// reading that follows.
TEST(BigForm, SixtyFiveThousandControlsOpenScrollAndDraw) {
    // Rows 18 apart leave room for a 17-high LED. Each kind comes back every third row, 54 further
    // down, so the 51-high dials do not overlap one another.
    constexpr int kCount = 65535, kStep = 18;
    auto t0 = Clock::now();
    auto form = std::make_unique<TForm>(fixture::PanelDesign());
    TDial* last = nullptr;
    for (int i = 0; i < kCount; ++i) {
        const int top = i * kStep;
        switch (i % 3) {
            case 0: {
                auto* led = form->InsertControl(std::make_unique<TLed>());
                led->SetBounds(8, top, 17, 17);
                led->SetStatus(i % 2 == 0);
                break;
            }
            case 1: {
                auto* label = form->InsertControl(std::make_unique<TLabel>());
                label->SetLeft(30);
                label->SetTop(top);
                label->SetCaption(L"Value " + std::to_wstring(i));
                break;
            }
            default: {
                last = form->InsertControl(std::make_unique<TDial>());
                last->SetBounds(120, top, 51, 51);
                last->SetPointerColorOn(clRed);
                break;
            }
        }
    }
    ASSERT_EQ(form->ControlCount(), kCount);
    // The final i is 65534, and 65534 % 3 is 2, so the last insertion is a dial. It is last in
    // child order too, where dials follow the LEDs and labels.
    ASSERT_EQ(form->Controls(kCount - 1), last);
    last->SetPosition(100);
    // The range ends at the last dial's lower edge, 65534 * 18 + 51 = 1179663, so the furthest
    // scroll position puts that edge exactly on the bottom of the client area.
    form->VertScrollBar().SetRange(last->Top() + last->Height());
    form->Show();
    UpdateWindow(form->Handle());
    auto t1 = Clock::now();

    form->ScrollInView(last);
    UpdateWindow(form->Handle());
    auto t2 = Clock::now();

    const int pos = form->VertScrollBar().Position();
    EXPECT_EQ(pos, form->VertScrollBar().Range() - form->ClientHeight());
    TPicture pic = CaptureForm(*form);
    RECT dial{120, last->Top() - pos, 171, last->Top() - pos + 51};
    ASSERT_EQ(dial.bottom, form->ClientHeight()) << "the last dial sits at the bottom";
    EXPECT_GT(CountColour(pic, clRed, dial), 10) << "its pointer is drawn";
    // The dial's centre is at (145, dial.top + 25). At Max the pointer aims to the lower right, so
    // that quarter must hold more red than the lower left one.
    RECT lowerRight{145, dial.top + 25, 171, dial.bottom}, lowerLeft{120, dial.top + 25, 145, dial.bottom};
    EXPECT_GT(CountColour(pic, clRed, lowerRight), CountColour(pic, clRed, lowerLeft)) << "at Max";
    EXPECT_GT(CountColour(pic, RGB(48, 48, 48), dial), 20) << "knob outline and ticks";

    // Paging through the middle: scroll and repaint one page at a time.
    form->VertScrollBar().SetPosition(kCount * kStep / 2);
    // Paints the jump to the middle before the clock starts, so that only the pages are timed.
    UpdateWindow(form->Handle());
    constexpr int kPages = 200;
    auto t3 = Clock::now();
    for (int i = 0; i < kPages; ++i) {
        SendMessageW(form->Handle(), WM_VSCROLL, SB_PAGEDOWN, 0);
        UpdateWindow(form->Handle());
    }
    auto t4 = Clock::now();

    // Hit-testing: mouse moves over the form, against one walk through every child for comparison.
    constexpr int kMoves = 2000;
    auto t6 = Clock::now();
    for (int i = 0; i < kMoves; ++i)
        SendMessageW(form->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(10 + i % 150, i % 500));
    auto t7 = Clock::now();
    // The count is checked after the loop, so the walk cannot be optimised away. Row 100 is met at
    // least by the dial of i = 5, which spans rows 90 to 140.
    int hits = 0;
    for (int i = 0; i < form->ControlCount(); ++i) {
        RECT b = form->Controls(i)->BoundsRect();
        hits += b.top <= 100 && b.bottom > 100;
    }
    auto t8 = Clock::now();
    EXPECT_GT(hits, 0);

    form.reset();
    auto t5 = Clock::now();

    std::cout << "[ TIMING ] " << kCount << " controls: open (create+insert+show+first paint) " << Ms(t1 - t0)
              << " ms; scroll to the last control + paint " << Ms(t2 - t1) << " ms; page down + paint "
              << Ms(t4 - t3) / kPages << " ms each; free " << Ms(t5 - t8) << " ms" << std::endl;
    std::cout << "[ TIMING ] hit test per mouse move " << Ms(t7 - t6) * 1000 / kMoves
              << " us; one walk through all children " << Ms(t8 - t7) * 1000 << " us" << std::endl;
    std::cout << "[ SIZES  ] LED " << sizeof(TLed) << " B, label " << sizeof(TLabel) << " B, dial "
              << sizeof(TDial) << " B per control" << std::endl;
    // Generous bounds: slow machines pass, a per-paint walk through every control does not.
    EXPECT_LT(Ms(t1 - t0), 20000.0);
    EXPECT_LT(Ms(t2 - t1), 1000.0);
    EXPECT_LT(Ms(t4 - t3) / kPages, 100.0);
}

}  // namespace

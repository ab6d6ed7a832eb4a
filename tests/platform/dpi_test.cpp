// Forms at other pixels per inch: the 96-per-inch design scaled at creation and when the system
// says the DPI changed, the font with it, and clicks that land on the scaled controls.
#include <cstdlib>

#include "tests/platform/fixture.h"

#include "platform/controls/check_box.h"
#include "platform/controls/dial.h"
#include "platform/controls/label.h"
#include "platform/controls/led.h"
#include "platform/controls/progress_bar.h"
#include "platform/controls/seven_segment.h"

using namespace platform;

namespace {

int At(int v, int dpi) { return MulDiv(v, dpi, 96); }


// Small enough to fit the test display at 192 per inch.
TFormDesign DesignAt(int dpi) {
    TFormDesign d = fixture::PanelDesign();
    d.ClientHeight = 300;
    d.PixelsPerInch = dpi;
    return d;
}

// One control of each size-bearing kind, placed as the panel places them (at 96 per inch).
struct Controls {
    TCheckBox* box;
    TLed* led;
    TDial* dial;
    TSegmentDisplay* digit;
    TBarGraph* bar;
    TLabel* label;
};

template <class T>
T* Place(TForm& form, int left, int top) {
    auto c = std::make_unique<T>();
    c->SetLeft(left);
    c->SetTop(top);
    return form.InsertControl(std::move(c));
}

Controls Fill(TForm& form) {
    Controls c{};
    c.box = Place<TCheckBox>(form, 5, 55);
    c.led = Place<TLed>(form, 5, 73);
    c.dial = Place<TDial>(form, 5, 91);
    auto digit = std::make_unique<TSegmentDisplay>();
    digit->SetBounds(5, 143, 0, 0);
    digit->Digits().Add();
    c.digit = form.InsertControl(std::move(digit));
    c.bar = Place<TBarGraph>(form, 5, 174);
    c.label = Place<TLabel>(form, 57, 101);
    c.label->SetCaption(L"Knob3");
    form.VertScrollBar().SetRange(form.Scale(600));
    return c;
}

RECT Scaled(RECT r, int dpi) { return {At(r.left, dpi), At(r.top, dpi), At(r.right, dpi), At(r.bottom, dpi)}; }

std::vector<RECT> BoundsOf(const TForm& form) {
    std::vector<RECT> out;
    for (int p = 0; p < form.ControlCount(); ++p) out.push_back(form.Controls(p)->BoundsRect());
    return out;
}

bool Same(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != FALSE; }

TEST(Dpi, AFormMadeAtADpiScalesItsDesignAndFont) {
    for (int dpi : {96, 120, 144, 192}) {
        SCOPED_TRACE(testing::Message() << dpi << " dpi");
        TForm form(DesignAt(dpi));
        EXPECT_EQ(form.PixelsPerInch(), dpi);
        EXPECT_EQ(form.ClientWidth(), At(204, dpi));
        EXPECT_EQ(form.ClientHeight(), At(300, dpi));
        LOGFONTW font{};
        GetObjectW(form.Font(), sizeof font, &font);
        EXPECT_EQ(font.lfHeight, At(-11, dpi));

        const Controls c = Fill(form);
        struct Case {
            const TControl* control;
            RECT design;
        };
        for (const Case& k : {Case{c.box, {5, 55, 102, 72}}, Case{c.led, {5, 73, 22, 90}},
                              Case{c.dial, {5, 91, 56, 142}}, Case{c.digit, {5, 143, 25, 173}},
                              Case{c.bar, {5, 174, 155, 191}}}) {
            EXPECT_TRUE(Same(k.control->BoundsRect(), Scaled(k.design, dpi)))
                << k.control->Top() << " " << k.control->Height();
            EXPECT_TRUE(Same(k.control->DesignBounds(), k.design));
        }
        // A digit that shows a text keeps the size it joined with.
        c.digit->SetText(L"8");
        EXPECT_TRUE(Same(c.digit->BoundsRect(), Scaled({5, 143, 25, 173}, dpi)));
        // A label fits its text in the scaled font.
        EXPECT_EQ(c.label->Height(), form.TextExtent(L"Knob3").cy);
        EXPECT_GT(c.label->Height(), At(11, dpi));
        EXPECT_EQ(form.VertScrollBar().Range(), At(600, dpi));
    }
}

TEST(Dpi, AClickLandsOnTheScaledControl) {
    struct Case {
        int dpi;
        int designY;  // where the click lands, in 96-per-inch terms of the check box at Top 55
        bool toggles;
    };
    for (const Case& k : {Case{96, 60, true}, Case{144, 60, true}, Case{192, 60, true}, Case{192, 40, false}}) {
        SCOPED_TRACE(testing::Message() << k.dpi << " dpi, y " << k.designY);
        TForm form(DesignAt(k.dpi));
        const Controls c = Fill(form);
        form.Show();
        const LPARAM at = MAKELPARAM(At(8, k.dpi), At(k.designY, k.dpi));
        SendMessageW(form.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageW(form.Handle(), WM_LBUTTONUP, 0, at);
        EXPECT_EQ(c.box->Checked(), k.toggles);
        // In 96-per-inch pixels, y 40 would have been 15 pixels above it; at 192 it is 30.
        if (k.dpi == 192 && !k.toggles) {
            EXPECT_EQ(c.box->Top(), 110);
        }
    }
}

TEST(Dpi, ADpiChangeRescalesToWhatAFormMadeThereShowsAndTakesTheSuggestedRectangle) {
    TForm form(DesignAt(96));
    Fill(form);
    TForm direct(DesignAt(192));
    Fill(direct);
    for (int dpi : {144, 192}) {
        RECT suggested{40, 30, 40 + At(210, dpi), 30 + At(330, dpi)};
        SendMessageW(form.Handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
        RECT window{};
        GetWindowRect(form.Handle(), &window);
        EXPECT_TRUE(Same(window, suggested));
        EXPECT_EQ(form.PixelsPerInch(), dpi);
    }
    // By way of 144, and without drift: as made at 192.
    const std::vector<RECT> changed = BoundsOf(form), made = BoundsOf(direct);
    ASSERT_EQ(changed.size(), made.size());
    for (size_t k = 0; k < made.size(); ++k) EXPECT_TRUE(Same(changed[k], made[k])) << "control " << k;
    EXPECT_EQ(form.VertScrollBar().Range(), 1200);
    LOGFONTW font{};
    GetObjectW(form.Font(), sizeof font, &font);
    EXPECT_EQ(font.lfHeight, -22);
}

TEST(Dpi, AScrolledFormShowsTheSameContentRowAtTheTopAfterADpiChange) {
    const struct {
        int from, to;
        int position;  // at `from`; the content is 600 rows at 96 in a client of 300
    } cases[] = {
        {96, 192, 100}, {192, 96, 200}, {96, 144, 150}, {144, 96, 150}, {144, 192, 300}, {192, 144, 400},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.from << " to " << k.to << " dpi from " << k.position);
        TForm form(DesignAt(k.from));
        Fill(form);
        form.VertScrollBar().SetPosition(k.position);
        ASSERT_EQ(form.VertScrollBar().Position(), k.position);
        RECT suggested{40, 30, 40 + At(210, k.to), 30 + At(330, k.to)};
        SendMessageW(form.Handle(), WM_DPICHANGED, MAKEWPARAM(k.to, k.to), reinterpret_cast<LPARAM>(&suggested));
        EXPECT_EQ(form.VertScrollBar().Position(), MulDiv(k.position, k.to, k.from));
        EXPECT_EQ(GetScrollPos(form.Handle(), SB_VERT), form.VertScrollBar().Position());
    }
}

TEST(Dpi, TheWindowsOwnDpiIsReadWhenTheFormIsMade) {
    // The prefix the test runs in says which (96 unless the run set LogPixels).
    const char* expected = std::getenv("VARNODELT_EXPECT_DPI");
    const int dpi = expected ? std::atoi(expected) : 96;
    TForm form(DesignAt(0));
    EXPECT_EQ(form.PixelsPerInch(), dpi);
    EXPECT_EQ(form.ClientWidth(), At(204, dpi));
    EXPECT_EQ(form.ClientHeight(), At(300, dpi));
}

}  // namespace

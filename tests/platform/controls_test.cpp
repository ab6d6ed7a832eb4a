// Properties of the controls, the child order, and what each control draws.
#include <climits>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>

#include "platform/controls/check_box.h"
#include "platform/controls/dial.h"
#include "platform/controls/label.h"
#include "platform/controls/led.h"
#include "platform/controls/progress_bar.h"
#include "platform/controls/push_button.h"
#include "platform/controls/seven_segment.h"
#include "platform/text/sysutils.h"
#include "tests/platform/fixture.h"

using namespace platform;
using namespace hostkit;
using fixture::CountColour;

namespace {

// Add places a control of the given type on the form at the left and top passed, in its default
// size. Pictures from CaptureControl have the control's own upper left corner as (0, 0), wherever
// it stands on the form.
class Controls : public fixture::FormTest {};

// ---- children and common properties ----

TEST_F(Controls, ChildOrderPutsWindowlessChildrenFirst) {
    auto* led = Add<TLed>(0, 0);
    auto* check = Add<TCheckBox>(0, 20);
    auto* label = Add<TLabel>(0, 40);
    auto* dial = Add<TDial>(0, 60);
    auto* digits = Add<TSegmentDisplay>(0, 120);
    auto* bar = Add<TBarGraph>(0, 160);
    auto* button = Add<TPushButton>(0, 180);
    // The windowless controls come first and the windowed ones after them, each in the order
    // added. An index is therefore not an insertion number: the check box, added second, is child
    // 4.
    const TControl* expected[] = {led, label, digits, button, check, dial, bar};
    ASSERT_EQ(form->ControlCount(), 7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(form->Controls(i), expected[i]) << "child " << i;
        EXPECT_EQ(form->Controls(i)->Parent(), form.get());
    }
    EXPECT_THROW(form->Controls(-1), ERangeError);
    EXPECT_THROW(form->Controls(7), ERangeError);
}

TEST_F(Controls, FreeingAChildTakesItOutOfTheForm) {
    auto* a = Add<TLed>(0, 0);
    auto* b = Add<TCheckBox>(0, 20);
    auto* c = Add<TLed>(0, 40);
    form->SetFocusedControl(b);
    // Deleted directly and not through the form, so the control itself has to leave the child list
    // and give up the focus; otherwise the form would keep a pointer to freed memory. Until then
    // the order is a, c, b, as a check box follows the LEDs.
    delete b;
    ASSERT_EQ(form->ControlCount(), 2);
    EXPECT_EQ(form->Controls(0), a);
    EXPECT_EQ(form->Controls(1), c);
    EXPECT_EQ(form->FocusedControl(), nullptr);
}

TEST_F(Controls, DefaultSizes) {
    const struct {
        TControl* control;
        int width, height;
    } cases[] = {
        {Add<TLed>(0, 0), 17, 17},
        {Add<TDial>(0, 0), 51, 51},
        {Add<TCheckBox>(0, 0), 97, 17},
        {Add<TLabel>(0, 0), 65, 17},
        {Add<TBarGraph>(0, 0), 150, GetSystemMetrics(SM_CYVSCROLL)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.control->Width(), c.width);
        EXPECT_EQ(c.control->Height(), c.height);
    }
}

TEST_F(Controls, ParentColorFollowsTheFormUntilAColourIsSet) {
    auto* led = Add<TLed>(0, 0);
    EXPECT_TRUE(led->ParentColor());
    EXPECT_EQ(led->Color(), clSilver);
    form->SetColor(clWhite);
    EXPECT_EQ(led->Color(), clWhite);
    // A colour of its own cuts the control off from the form. Turning ParentColor on again takes
    // the form's present colour, white, and not the silver it had at first.
    led->SetColor(clRed);
    EXPECT_FALSE(led->ParentColor());
    EXPECT_EQ(led->Color(), clRed);
    led->SetParentColor(true);
    EXPECT_EQ(led->Color(), clWhite);
}

TEST_F(Controls, CommonPropertiesKeepTheirValues) {
    auto* c = Add<TCheckBox>(0, 0);
    c->SetBounds(3, 4, 50, 20);
    c->SetTag(-12345);
    c->SetCaption(L"Caption");
    c->SetFontColor(clBlue);
    c->SetEnabled(false);
    EXPECT_EQ(c->Left(), 3);
    EXPECT_EQ(c->Top(), 4);
    EXPECT_EQ(c->BoundsRect().right, 53);
    EXPECT_EQ(c->BoundsRect().bottom, 24);
    EXPECT_EQ(c->Tag(), -12345);
    EXPECT_EQ(c->Caption(), L"Caption");
    EXPECT_EQ(c->FontColor(), clBlue);
    EXPECT_FALSE(c->Enabled());
}

TEST_F(Controls, CaptionsKeepEveryCharacterAndAnyLength) {
    auto* c = Add<TCheckBox>(0, 0);
    std::wstring withZero = L"a";
    // Added as a single character, because a string made from a plain literal ends at its first
    // zero.
    withZero += L'\0';
    withZero += L"b";
    // Short and long, each way from the other, lengths on both sides of 65,536 units, a zero
    // inside, empty again.
    for (const std::wstring& text : {withZero, std::wstring(70001, L'x'), std::wstring(65535, L'y'), std::wstring(L"1"),
                                     std::wstring(L"1234567"), std::wstring(L"12345678"), std::wstring(L"abcdefg"),
                                     std::wstring()}) {
        SCOPED_TRACE(text.size());
        c->SetCaption(text);
        EXPECT_EQ(c->Caption(), text);
        EXPECT_EQ(c->CaptionView().size(), text.size());
    }
}

TEST_F(Controls, LabelSizesToItsTextInTheFormsFont) {
    // The expected size comes from GDI itself, measured in the form's font, so the test holds for
    // whatever font that is. The 10 is the number of characters in the text.
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, form->Font());
    SIZE expected;
    GetTextExtentPoint32W(dc, L"Voltage U1", 10, &expected);
    DeleteDC(dc);

    auto* joined = Add<TLabel>(5, 5);
    joined->SetCaption(L"Voltage U1");
    EXPECT_EQ(joined->Width(), expected.cx);
    EXPECT_EQ(joined->Height(), expected.cy);

    // Captioned before it has a form: sized once it joins one.
    auto early = std::make_unique<TLabel>();
    // With no form there is no form font to measure in, so the label keeps its default width of
    // 65. InsertControl then has to size it without the caption being set again.
    early->SetCaption(L"Voltage U1");
    EXPECT_EQ(early->Width(), 65);
    auto* later = form->InsertControl(std::move(early));
    EXPECT_EQ(later->Width(), expected.cx);
    EXPECT_EQ(later->Height(), expected.cy);
}

TEST_F(Controls, DialPositionIsClampedAndEveryChangeIsReported) {
    auto* dial = Add<TDial>(0, 0);
    int changes = 0;
    dial->OnChange = [&](TObject* sender) {
        EXPECT_EQ(sender, dial);
        ++changes;
    };
    // The position is clamped before it is compared with the old one: 150 becomes 100 and counts
    // as a change, then 200 also becomes 100 and does not.
    const struct {
        int set, position, changes;
    } steps[] = {{50, 50, 1}, {50, 50, 1}, {150, 100, 2}, {200, 100, 2}, {-5, 0, 3}};
    for (const auto& s : steps) {
        dial->SetPosition(s.set);
        EXPECT_EQ(dial->Position(), s.position) << "set " << s.set;
        EXPECT_EQ(changes, s.changes) << "set " << s.set;
    }
    // Narrowing the range pulls the position along and reports it. After the three changes so far
    // come 80, then 40 from SetMax, 10, and 20 from SetMin, seven in all.
    dial->SetPosition(80);
    dial->SetMax(40);
    EXPECT_EQ(dial->Position(), 40);
    dial->SetPosition(10);
    dial->SetMin(20);
    EXPECT_EQ(dial->Position(), 20);
    EXPECT_EQ(changes, 7);
}

TEST_F(Controls, BarPositionIsClamped) {
    auto* bar = Add<TBarGraph>(0, 0);
    bar->SetPosition(130);
    EXPECT_EQ(bar->Position(), 100);
    bar->SetPosition(-1);
    EXPECT_EQ(bar->Position(), 0);
    bar->SetPosition(70);
    bar->SetMax(50);
    EXPECT_EQ(bar->Position(), 50);
}

TEST_F(Controls, CheckBoxReportsOnlyRealChanges) {
    auto* box = Add<TCheckBox>(0, 0);
    int clicks = 0;
    box->OnClick = [&](TObject*) { ++clicks; };
    box->SetChecked(true);
    box->SetChecked(true);
    EXPECT_EQ(clicks, 1);
    box->SetChecked(false);
    EXPECT_EQ(clicks, 2);
}

TEST_F(Controls, ButtonDownSetInCodeCallsNothing) {
    auto* b = Add<TPushButton>(0, 0);
    int clicks = 0;
    b->OnClick = [&](TObject*) { ++clicks; };
    b->SetGroupIndex(1);
    b->SetAllowAllUp(true);
    // Unlike SetChecked on a check box, which runs OnClick for each real change, putting a button
    // down in code stays silent.
    b->SetDown(true);
    EXPECT_TRUE(b->Down());
    EXPECT_EQ(clicks, 0);
}

TEST_F(Controls, SegmentedDisplaySizesToItsDigitsAndSplitsItsText) {
    auto* d = Add<TSegmentDisplay>(0, 0);
    EXPECT_EQ(d->Digits().Count(), 0);
    EXPECT_THROW(d->Digits()[0], std::out_of_range);
    // Each digit adds 20 to the width at a fixed height of 30. The pointer returned here must stay
    // valid while more digits are added, which rules out keeping digits in storage that moves as
    // it grows.
    TSegmentDigit* first = d->Digits().Add();
    EXPECT_EQ(d->Width(), 20);
    EXPECT_EQ(d->Height(), 30);
    d->Digits().Add();
    d->Digits().Add();
    EXPECT_EQ(d->Width(), 60);
    EXPECT_EQ(d->Digits().Count(), 3);
    EXPECT_EQ(d->Digits()[0], first);
    EXPECT_THROW(d->Digits()[3], std::out_of_range);
    EXPECT_THROW(d->Digits()[-1], std::out_of_range);
    std::wstring sep(1, DecimalSeparator());
    // A separator shares the cell of the digit before it, so four characters fill three digits: 1,
    // then 2 with the separator, then 3.
    d->SetText(L"12" + sep + L"3");
    EXPECT_EQ(d->Digits()[0]->Text(), L"1");
    EXPECT_EQ(d->Digits()[1]->Text(), L"2" + sep);
    EXPECT_EQ(d->Digits()[2]->Text(), L"3");
    EXPECT_EQ(d->Text(), L"12" + sep + L"3");
    // A shorter text has to clear the digits it does not reach, or the old 2 and 3 would still be
    // read back after the 7.
    d->SetText(L"7");
    EXPECT_EQ(d->Text(), L"7");
}

// ---- drawing ----

// Lit, a lamp filled with ColorOn; unlit, a hollow ring in a dark shade of ColorOff round the
// form's colour: the two differ by shape, also where ColorOff is the form's own colour.
TEST_F(Controls, LedIsAFilledLampWhenLitAndAHollowRingWhenNot) {
    auto* led = Add<TLed>(10, 10);
    const struct {
        TColor on, off;
    } colours[] = {{clLime, clGray}, {0x0000FF, 0x000040}, {0x00FFFF, clSilver}};
    auto shade = [](TColor c) {  // 60 % black
        return RGB(GetRValue(c) * 40 / 100, GetGValue(c) * 40 / 100, GetBValue(c) * 40 / 100);
    };
    for (const auto& c : colours) {
        led->SetColorOn(c.on);
        led->SetColorOff(c.off);
        for (bool lit : {true, false}) {
            SCOPED_TRACE(testing::Message() << "lit " << lit << " on " << c.on << " off " << c.off);
            led->SetStatus(lit);
            TPicture pic = CaptureControl(*led);
            // The 3 by 3 pixels round the centre (8, 8): all nine have the lit colour, or the
            // form's silver where the ring is hollow.
            EXPECT_EQ(CountColour(pic, lit ? c.on : clSilver, RECT{7, 7, 10, 10}), 9) << "filled, or hollow";
            if (lit) {
                EXPECT_EQ(CountColour(pic, shade(c.off), RECT{0, 0, 17, 17}), 0);
            } else {
                // Column 8 is the middle of the 17 columns, so rows 1 and 2 cross the top of the
                // ring, which must be at least two pixels thick there.
                EXPECT_EQ(pic.Pixel(8, 1), shade(c.off)) << "the ring";
                EXPECT_EQ(pic.Pixel(8, 2), shade(c.off));
                EXPECT_EQ(CountColour(pic, c.on, RECT{0, 0, 17, 17}), 0);
            }
            EXPECT_EQ(pic.Pixel(0, 0), clSilver) << "corner shows the form";
        }
    }
}

// The middle of each segment of a 20 x 30 digit, a to g, and the point.
const POINT kSegmentSpots[8] = {{9, 4}, {14, 9}, {14, 20}, {9, 26}, {4, 20}, {4, 9}, {9, 15}, {18, 27}};

TEST_F(Controls, SevenSegmentDigitsLightTheirSegments) {
    auto* d = Add<TSegmentDisplay>(0, 0);
    d->SetColor(clBlack);
    d->SetSegmentLitColor(clRed);
    d->SetSegmentUnlitColor(0x202020);
    auto* digit = d->Digits().Add();
    // Indexed by the digit's value, with letters in the order of kSegmentSpots. Digits 6 and 9
    // have their tails, so 6 includes segment a and 9 includes segment d.
    const wchar_t* lit[10] = {L"abcdef", L"bc",     L"abdeg", L"abcdg",   L"bcfg",
                              L"acdfg",  L"acdefg", L"abc",   L"abcdefg", L"abcdfg"};
    for (int n = 0; n <= 9; ++n) {
        digit->SetText(std::wstring(1, static_cast<wchar_t>(L'0' + n)));
        TPicture pic = CaptureControl(*d);
        std::wstring segs = lit[n];
        for (int s = 0; s < 7; ++s) {
            // Segments that are off are compared with the unlit colour and not merely found not
            // red, so one that is not drawn at all, showing the black background, fails too.
            bool on = segs.find(static_cast<wchar_t>(L'a' + s)) != std::wstring::npos;
            EXPECT_EQ(pic.Pixel(kSegmentSpots[s].x, kSegmentSpots[s].y), on ? clRed : 0x202020u)
                << "digit " << n << " segment " << static_cast<char>('a' + s);
        }
        EXPECT_EQ(pic.Pixel(kSegmentSpots[7].x, kSegmentSpots[7].y), 0x202020u) << "point of " << n;
        EXPECT_EQ(pic.Pixel(19, 0), clBlack) << "background";
    }
}

TEST_F(Controls, DecimalPointLightsWithUseDP) {
    auto* d = Add<TSegmentDisplay>(0, 0);
    d->SetSegmentLitColor(clRed);
    d->SetSegmentUnlitColor(clGray);
    auto* digit = d->Digits().Add();
    const std::wstring sep(1, DecimalSeparator());
    // The point needs a separator in the text as well as UseDP. A point and a comma both count,
    // whichever of them DecimalSeparator gives. A separator alone lights the point and no segment,
    // and turning UseDP off leaves the 8 itself lit.
    const struct {
        std::wstring text;
        bool useDP, point, eight;
    } cases[] = {
        {L"8" + sep, true, true, true},  {L"8" + sep, false, false, true}, {L"8.", true, true, true},
        {L"8,", true, true, true},       {sep, true, true, false},         {L"8", true, false, true},
        {L"", true, false, false},
    };
    for (const auto& c : cases) {
        digit->SetText(c.text);
        digit->SetUseDP(c.useDP);
        TPicture pic = CaptureControl(*d);
        EXPECT_EQ(pic.Pixel(kSegmentSpots[7].x, kSegmentSpots[7].y), c.point ? clRed : clGray)
            << "text '" << std::string(c.text.begin(), c.text.end()) << "' UseDP " << c.useDP;
        for (int s = 0; s < 7; ++s)
            EXPECT_EQ(pic.Pixel(kSegmentSpots[s].x, kSegmentSpots[s].y), c.eight ? clRed : clGray);
    }
}

// Length of the run of `colour` along a line of the picture, from (x, y) in steps (dx, dy).
int RunLength(const TPicture& pic, int x, int y, int dx, int dy, COLORREF colour) {
    // The start point is counted too, so a start of another colour gives 0, which is how an empty
    // bar is measured. The run ends at the first other colour, in these tests the frame at the
    // latest.
    int n = 0;
    while (pic.Pixel(x, y) == colour) {
        ++n;
        x += dx;
        y += dy;
    }
    return n;
}

TEST_F(Controls, BarLengthFollowsPositionInBothOrientations) {
    const COLORREF kTrack = 0xF0E0D0;  // unlike the frame's colours
    auto* h = Add<TBarGraph>(0, 0);
    auto* v = Add<TBarGraph>(0, 30);
    v->SetOrientation(pbVertical);
    v->SetBounds(0, 30, 17, 102);
    for (auto* bar : {h, v}) {
        bar->SetBarColor(clBlue);
        bar->SetBackgroundColor(kTrack);
    }
    // The frame takes one pixel on each side. The vertical bar keeps 100 rows, one for each
    // percent; the horizontal one keeps 148 columns, where rounding down shows: 25 gives 37 and 99
    // gives 146.
    const int innerH = h->Width() - 2, innerV = v->Height() - 2;
    for (int pos : {0, 1, 25, 60, 99, 100}) {
        h->SetPosition(pos);
        v->SetPosition(pos);
        TPicture ph = CaptureControl(*h), pv = CaptureControl(*v);
        int mid = h->Height() / 2;
        EXPECT_EQ(RunLength(ph, 1, mid, 1, 0, clBlue), innerH * pos / 100) << "horizontal at " << pos;
        EXPECT_EQ(RunLength(ph, 1 + innerH * pos / 100, mid, 1, 0, kTrack), innerH - innerH * pos / 100);
        // A vertical bar fills upwards, so its run is followed from the lowest inner row, and the
        // empty track from the top down.
        EXPECT_EQ(RunLength(pv, 8, v->Height() - 2, 0, -1, clBlue), innerV * pos / 100) << "vertical at " << pos;
        EXPECT_EQ(RunLength(pv, 8, 1, 0, 1, kTrack), innerV - innerV * pos / 100) << "vertical from the top";
    }
    // The filled share becomes (75 - 50) / (150 - 50), a quarter, which is 37 of the 148 columns.
    h->SetMin(50);
    h->SetMax(150);
    h->SetPosition(75);
    EXPECT_EQ(RunLength(CaptureControl(*h), 1, 8, 1, 0, clBlue), innerH / 4) << "relative to Min..Max";
}

TEST_F(Controls, BarStatesHaveTheirColours) {
    auto* bar = Add<TBarGraph>(0, 0);
    bar->SetBarColor(clBlue);
    bar->SetPosition(50);
    const struct {
        TProgressBarState state;
        COLORREF colour;
    } cases[] = {{pbsNormal, clBlue}, {pbsError, RGB(0xFF, 0, 0)}, {pbsPaused, RGB(0xFF, 0xFF, 0)}};
    for (const auto& c : cases) {
        bar->SetState(c.state);
        TPicture pic = CaptureControl(*bar);
        // Half full, the bar covers 74 inner columns, so column 10 lies in it and column 140
        // beyond. In a bar 17 high the sampled row is 8, and 10 + 8 - 2 = 16 is no multiple of 6,
        // which keeps the sample off the error state's black hatch.
        EXPECT_EQ(pic.Pixel(10, bar->Height() / 2), c.colour) << "state " << c.state;
        EXPECT_NE(pic.Pixel(bar->Width() - 10, bar->Height() / 2), c.colour) << "past the bar";
    }
}

// The error state's mark besides its red: thin dark lines over the whole track, so that it shows
// on an empty or a full bar too; no state but the error has them.
TEST_F(Controls, ABarInErrorIsHatchedOverItsWholeTrack) {
    auto* bar = Add<TBarGraph>(0, 0);
    bar->SetBarColor(clBlue);
    bar->SetBackgroundColor(clWhite);
    // The halves stay clear of the frame and of the middle, where a half-full bar ends: columns 2
    // to 73 and 76 to 147. At position 0 or 100 both are alike, so the hatch is looked for on bare
    // track and on a full bar. Fill and track are never black here, so black means hatch.
    const RECT filledHalf{2, 2, bar->Width() / 2 - 1, bar->Height() - 2};
    const RECT emptyHalf{bar->Width() / 2 + 1, 2, bar->Width() - 2, bar->Height() - 2};
    for (int position : {0, 50, 100}) {
        for (TProgressBarState state : {pbsNormal, pbsError, pbsPaused}) {
            SCOPED_TRACE(testing::Message() << "position " << position << " state " << state);
            bar->SetPosition(position);
            bar->SetState(state);
            TPicture pic = CaptureControl(*bar);
            const bool error = state == pbsError;
            for (const RECT& half : {filledHalf, emptyHalf}) {
                const int marks = CountColour(pic, RGB(0, 0, 0), half);
                if (error) {
                    EXPECT_GT(marks, 10);
                } else {
                    EXPECT_EQ(marks, 0);
                }
            }
        }
    }
}

// The hatch's pixels exactly: every pixel of a diagonal inside the track below its top row (a
// line's last point is not drawn), in every orientation and fill, and none on the frame.
TEST_F(Controls, ABarsHatchLiesOnItsDiagonalsInsideTheTrackAlone) {
    const struct {
        const char* name;
        int width, height;
        TProgressBarOrientation orientation;
    } shapes[] = {{"horizontal", 150, 17, pbHorizontal}, {"vertical", 17, 60, pbVertical}, {"small", 7, 9, pbHorizontal}};
    for (const auto& shape : shapes) {
        auto* bar = Add<TBarGraph>(0, 0);
        bar->SetBounds(0, 0, shape.width, shape.height);
        bar->SetOrientation(shape.orientation);
        bar->SetBackgroundColor(clWhite);
        bar->SetState(pbsError);
        for (int position : {0, 40, 100}) {
            SCOPED_TRACE(testing::Message() << shape.name << ", position " << position);
            bar->SetPosition(position);
            const TPicture pic = CaptureControl(*bar);
            const RECT inner{1, 1, shape.width - 1, shape.height - 1};
            int wrong = 0;
            for (int y = 0; y < shape.height; ++y)
                for (int x = 0; x < shape.width; ++x) {
                    const bool inside = x >= inner.left && x < inner.right && y > inner.top && y < inner.bottom;
                    // Diagonals repeat every six pixels, counted from the inner corner (1, 1). In
                    // the horizontal bar, pixels (1, 7) and (6, 2) both give 6 and are black; (7,
                    // 1) gives 6 as well but lies in the top inner row, so it is not.
                    const bool expected = inside && (x + y - inner.left - inner.top) % 6 == 0;
                    // Black where none belongs counts just like black that is missing, so a stray
                    // line and a gap both fail. One total avoids a message for every pixel.
                    wrong += (pic.Pixel(x, y) == RGB(0, 0, 0)) != expected;
                }
            EXPECT_EQ(wrong, 0);
        }
    }
}

TEST_F(Controls, BarHasASunkenFrame) {
    auto* bar = Add<TBarGraph>(0, 0);
    bar->SetBackgroundColor(clWhite);
    TPicture pic = CaptureControl(*bar);
    EXPECT_EQ(pic.Pixel(5, 0), RGB(128, 128, 128)) << "dark top";
    EXPECT_EQ(pic.Pixel(0, 5), RGB(128, 128, 128)) << "dark left";
    EXPECT_EQ(pic.Pixel(5, bar->Height() - 1), RGB(255, 255, 255)) << "light bottom";
}

TEST_F(Controls, CheckBoxShowsItsTick) {
    auto* box = Add<TCheckBox>(0, 0);
    // An area within the box's outline, so that the outline is not counted as a tick. The mark's
    // colour is read from the system, since the user's colour scheme decides it.
    RECT inside{3, 5, 11, 13};
    TPicture off = CaptureControl(*box);
    box->SetChecked(true);
    TPicture on = CaptureControl(*box);
    COLORREF mark = GetSysColor(COLOR_WINDOWTEXT);
    EXPECT_EQ(CountColour(off, mark, inside), 0);
    EXPECT_GT(CountColour(on, mark, inside), 10);
}

TEST_F(Controls, CaptionsAreDrawnInTheirFontColour) {
    auto* box = Add<TCheckBox>(0, 0);
    auto* label = Add<TLabel>(0, 30);
    auto* button = Add<TPushButton>(0, 60);
    for (TControl* c : std::initializer_list<TControl*>{box, label, button}) {
        c->SetCaption(L"Wg");
        c->SetFontColor(clBlue);
        TPicture pic = CaptureControl(*c);
        EXPECT_GT(CountColour(pic, clBlue, RECT{0, 0, c->Width(), c->Height()}), 5);
        c->SetEnabled(false);
        pic = CaptureControl(*c);
        EXPECT_EQ(CountColour(pic, clBlue, RECT{0, 0, c->Width(), c->Height()}), 0) << "greyed when disabled";
    }
}

TEST_F(Controls, ButtonLooksPressedWhenDown) {
    auto* b = Add<TPushButton>(0, 0);
    b->SetBounds(0, 0, 40, 24);
    b->SetColor(0xC08040);
    TPicture up = CaptureControl(*b);
    b->SetDown(true);
    TPicture down = CaptureControl(*b);
    EXPECT_EQ(up.Pixel(20, 12), 0xC08040u);
    EXPECT_NE(down.Pixel(20, 12), 0xC08040u);
    EXPECT_NE(up.Pixel(1, 1), down.Pixel(1, 1)) << "frame lit from the other side";
    b->SetFrameStyle(fsNone);
    b->SetDown(false);
    EXPECT_EQ(CaptureControl(*b).Pixel(1, 1), 0xC08040u) << "no frame";
}

// The angle (degrees, counter-clockwise from the right) of the centre of the pixels of a colour.
double PointerAngle(const TPicture& pic, COLORREF colour) {
    // Sums the offsets from the dial's centre, pixel (25, 25) of 51 by 51, with y turned round
    // because picture rows count downwards. The angle is that of the mean offset, so the pointer's
    // thickness evens out.
    double sx = 0, sy = 0;
    int n = 0;
    for (int y = 0; y < pic.Height; ++y)
        for (int x = 0; x < pic.Width; ++x)
            if (pic.Pixel(x, y) == colour) sx += x - 25, sy += 25 - y, ++n;
    // With no pixel of the colour there is no angle. Comparisons with NAN are false, so the
    // caller's EXPECT_LT fails instead of passing by chance.
    if (n == 0) return NAN;
    return std::atan2(sy / n, sx / n) * 180 / 3.14159265358979;
}

TEST_F(Controls, DialPointerTurnsFromLowerLeftToLowerRight) {
    auto* dial = Add<TDial>(0, 0);
    dial->SetPointerColorOn(clRed);
    // The pointer sweeps 270 degrees clockwise from 225, which atan2 reports as -135. The angle is
    // thus 225 - 2.7 * position: 25 gives 157.5, 50 gives 90 and 75 gives 22.5.
    const struct {
        int position;
        double angle;
    } cases[] = {{0, -135}, {50, 90}, {100, -45}, {25, 157.5}, {75, 22.5}};
    for (auto shape : {psLine, psTriangle, psDot}) {
        dial->SetPointerShape(shape);
        for (const auto& c : cases) {
            dial->SetPosition(c.position);
            double a = PointerAngle(CaptureControl(*dial), clRed);
            // Wraps the difference into -180..180, so that 178 against -178 counts as 4 degrees
            // apart and not 356.
            double diff = std::remainder(a - c.angle, 360.0);
            EXPECT_LT(std::fabs(diff), 8.0) << "shape " << shape << " position " << c.position << " angle " << a;
        }
    }    // The same turn over the whole 32-bit range.
    dial->SetPointerShape(psTriangle);
    // The span from INT_MIN to INT_MAX is 4294967295, too large for a 32-bit int, so a share of
    // the range worked out in int would overflow. Position 0 lies practically in the middle and
    // must point straight up.
    dial->SetMin(INT_MIN);
    dial->SetMax(INT_MAX);
    const struct {
        int position;
        double angle;
    } wide[] = {{INT_MIN, -135}, {0, 90}, {INT_MAX, -45}};
    for (const auto& c : wide) {
        dial->SetPosition(c.position);
        double a = PointerAngle(CaptureControl(*dial), clRed);
        EXPECT_LT(std::fabs(std::remainder(a - c.angle, 360.0)), 8.0) << "position " << c.position << " angle " << a;
    }
}

TEST_F(Controls, DialTicksAndFocusAreVisible) {
    auto* dial = Add<TDial>(0, 0);
    RECT ring{0, 0, 51, 7};  // above the knob, where the middle tick stands
    TPicture ticks = CaptureControl(*dial);
    dial->SetTickStyle(tsNone);
    TPicture plain = CaptureControl(*dial);
    EXPECT_GT(CountColour(ticks, RGB(48, 48, 48), ring), 0);
    // Without ticks all 357 pixels of the strip are the form's silver. The picture is taken before
    // the dial gets the focus, because the focus line runs through the same strip.
    EXPECT_EQ(CountColour(plain, clSilver, ring), 51 * 7);

    form->SetFocusedControl(dial);
    EXPECT_TRUE(dial->Focused());
    // Ticks are still off, so pixels of the top row that are no longer silver come from the focus
    // line.
    TPicture focused = CaptureControl(*dial);
    EXPECT_LT(CountColour(focused, clSilver, RECT{0, 0, 51, 1}), 51) << "dotted focus line on top";
}

// ---- no work for what did not change ----

TEST_F(Controls, SettingWhatIsAlreadyShownInvalidatesNothing) {
    auto* led = Add<TLed>(5, 10);
    auto* button = Add<TPushButton>(5, 40);
    auto* dial = Add<TDial>(5, 70);
    auto* display = Add<TSegmentDisplay>(5, 130);
    display->Digits().Add();
    auto* bar = Add<TBarGraph>(5, 170);
    auto* box = Add<TCheckBox>(5, 200);
    auto* label = Add<TLabel>(5, 230);
    label->SetCaption(L"Name");
    // The controls are shared and each case leaves its change behind, so the order matters. The
    // first case leaves the LED lit, which is why SetStatus(true) in the second changes nothing,
    // and the LED has to be lit for a new ColorOn to show. The third then turns it off.
    const struct {
        const char* setter;
        std::function<void()> same, changed;
    } cases[] = {
        {"LED status", [&] { led->SetStatus(led->Status()); }, [&] { led->SetStatus(!led->Status()); }},
        {"LED colour on", [&] { led->SetStatus(true); led->SetColorOn(led->ColorOn()); }, [&] { led->SetColorOn(clRed); }},
        {"LED colour off", [&] { led->SetColorOff(led->ColorOff()); }, [&] { led->SetStatus(false); }},
        {"button border", [&] { button->SetBorderWidth(button->BorderWidth()); }, [&] { button->SetBorderWidth(3); }},
        {"button frame", [&] { button->SetFrameStyle(button->FrameStyle()); }, [&] { button->SetFrameStyle(fsNone); }},
        {"button transparency", [&] { button->SetTransparent(button->Transparent()); }, [&] { button->SetTransparent(false); }},
        {"dial range", [&] { dial->SetMin(dial->Min()); dial->SetMax(dial->Max()); }, [&] { dial->SetMax(50); }},
        {"dial looks", [&] { dial->SetPointerShape(dial->PointerShape()); dial->SetTickStyle(dial->TickStyle()); },
         [&] { dial->SetTickStyle(tsNone); }},
        {"dial pointer colours", [&] { dial->SetPointerColorOn(dial->PointerColorOn()); dial->SetPointerColorOff(dial->PointerColorOff()); },
         [&] { dial->SetPointerColorOn(clRed); }},
        {"digit text", [&] { display->Digits()[0]->SetText(display->Digits()[0]->Text()); }, [&] { display->SetText(L"7"); }},
        {"segment colours", [&] { display->SetSegmentLitColor(display->SegmentLitColor()); display->SetSegmentUnlitColor(display->SegmentUnlitColor()); },
         [&] { display->SetSegmentLitColor(clRed); }},
        {"bar state", [&] { bar->SetState(bar->State()); }, [&] { bar->SetState(pbsError); }},
        {"bar position and range", [&] { bar->SetPosition(bar->Position()); bar->SetMin(bar->Min()); bar->SetMax(bar->Max()); },
         [&] { bar->SetPosition(40); }},
        {"bar looks", [&] { bar->SetOrientation(bar->Orientation()); bar->SetBarColor(bar->BarColor()); bar->SetBackgroundColor(bar->BackgroundColor()); },
         [&] { bar->SetBarColor(clRed); }},
        {"check box", [&] { box->SetChecked(box->Checked()); }, [&] { box->SetChecked(!box->Checked()); }},
        {"caption", [&] { label->SetCaption(label->Caption()); }, [&] { label->SetCaption(L"Other"); }},
    };
    for (const auto& c : cases) {
        RECT r;
        // Paints what is pending and so empties the update region; whatever GetUpdateRect finds
        // next comes from the call in between.
        UpdateWindow(Hwnd());
        c.same();
        EXPECT_FALSE(GetUpdateRect(Hwnd(), &r, FALSE)) << c.setter;
        // Empties it again, so that an invalidation by the unchanged setters is not credited to
        // the real change.
        UpdateWindow(Hwnd());
        // Without this half, a setter that never invalidates would pass.
        c.changed();
        EXPECT_TRUE(GetUpdateRect(Hwnd(), &r, FALSE)) << c.setter << " changed";
    }
}

}  // namespace

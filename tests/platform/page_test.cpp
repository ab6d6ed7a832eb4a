// The kept page: an expose blits it without drawing a control, a change redraws its own rectangle
// alone, a scroll moves the pixels and draws only the strip that came into view; the window shows
// what a whole drawing of the form shows.
#include "tests/platform/fixture.h"

#include <set>
#include <vector>

#include "platform/controls/label.h"
#include "platform/controls/paint.h"
#include "platform/form/back_buffer.h"

using namespace platform;

namespace {

constexpr int kStripes = 200, kPitch = 10;

// A coloured stripe that counts its paints.
class Stripe final : public TControl {
public:
    Stripe(int& paints, COLORREF colour) : TControl(180, 7), paints_(paints), colour_(colour) {}
    bool OrderedAfterWindowless() const override { return false; }
    void Paint(HDC dc) override {
        ++paints_;
        FillRectColor(dc, RECT{0, 0, Width(), Height()}, colour_);
    }

private:
    int& paints_;
    COLORREF colour_;
};

// A block over the stripes, drawn as a frame alone or filled whole (and then said to be opaque).
class Block final : public TControl {
public:
    Block(int& paints, bool opaque) : TControl(60, 40), paints_(paints), opaque_(opaque) {}
    bool OrderedAfterWindowless() const override { return false; }
    bool Opaque() const override { return opaque_; }
    void Paint(HDC dc) override {
        ++paints_;
        const RECT all{0, 0, Width(), Height()};
        if (opaque_) FillRectColor(dc, all, RGB(250, 120, 0));
        FrameRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    }

private:
    int& paints_;
    bool opaque_;
};

class Page : public fixture::FormTest {
protected:
    int paints = 0;
    std::vector<Stripe*> stripes;

    void SetUp() override {
        FormTest::SetUp();
        for (int k = 0; k < kStripes; ++k) {
            auto* s = form->InsertControl(std::make_unique<Stripe>(paints, RGB(k * 37 % 256, k * 91 % 256, 255 - k)));
            s->SetBounds(10, k * kPitch, 180, 7);
            stripes.push_back(s);
        }
        form->VertScrollBar().SetRange(kStripes * kPitch);
        UpdateWindow(Hwnd());
        paints = 0;
    }

    // The pixels of the client area that differ between the window and a whole drawing. The
    // window's own pixels, read through its device context: what the system shows of it next.
    int DifferFromDrawing() {
        const int w = form->ClientWidth(), h = form->ClientHeight();
        const hostkit::TPicture shown = hostkit::RenderPicture(w, h, [&](HDC dc) {
            HDC window = GetDC(Hwnd());
            BitBlt(dc, 0, 0, w, h, window, 0, 0, SRCCOPY);
            ReleaseDC(Hwnd(), window);
        });
        const hostkit::TPicture drawn = hostkit::CaptureForm(*form);
        int differ = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) differ += shown.Pixel(x, y) != drawn.Pixel(x, y);
        return differ;
    }
};

TEST_F(Page, AnExposeOfWhatDidNotChangeDrawsNoControl) {
    InvalidateRect(Hwnd(), nullptr, FALSE);
    UpdateWindow(Hwnd());
    EXPECT_EQ(paints, 0);
    EXPECT_EQ(DifferFromDrawing(), 0);
}

TEST_F(Page, AChangedControlIsTheOnlyOneRedrawn) {
    stripes[3]->Invalidate();
    InvalidateRect(Hwnd(), nullptr, FALSE);  // an expose at the same time draws nothing more
    UpdateWindow(Hwnd());
    EXPECT_EQ(paints, 1);
    EXPECT_EQ(DifferFromDrawing(), 0);
}

TEST_F(Page, ChangesUnderAnInvalidationHoldReachTheSystemAtItsRelease) {
    form->HoldInvalidation();
    form->HoldInvalidation();  // nested: the outer release hands it over
    for (int k : {2, 5, 9}) stripes[k]->Invalidate();
    RECT pending{};
    EXPECT_FALSE(GetUpdateRect(Hwnd(), &pending, FALSE)) << "reached the system while held";
    form->ReleaseInvalidation();
    EXPECT_FALSE(GetUpdateRect(Hwnd(), &pending, FALSE));
    form->ReleaseInvalidation();
    ASSERT_TRUE(GetUpdateRect(Hwnd(), &pending, FALSE));
    EXPECT_EQ(pending.top, 2 * kPitch);
    EXPECT_EQ(pending.bottom, 9 * kPitch + 7);
    // As the three rectangles: what lies between them is not blitted again.
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(GetUpdateRgn(Hwnd(), region, FALSE), ERROR);
    EXPECT_TRUE(PtInRegion(region, 50, 5 * kPitch + 3));
    EXPECT_FALSE(PtInRegion(region, 50, 3 * kPitch + 3)) << "stripe 3 did not change";
    DeleteObject(region);
    // The page redraws the three marked alone, not what lies between them.
    UpdateWindow(Hwnd());
    EXPECT_EQ(paints, 3);
    EXPECT_EQ(DifferFromDrawing(), 0);
}

// In a mirrored form a hold's region lands where each change's own invalidation would.
TEST(MirroredPage, AHoldsRegionMeetsWhatEachChangeInvalidates) {
    TFormDesign design = fixture::PanelDesign();
    design.Mirrored = true;
    TForm form(design);
    form.Show();
    int paints = 0;
    std::vector<TControl*> stripes;
    for (int k = 0; k < 6; ++k) {
        auto* s = form.InsertControl(std::make_unique<Stripe>(paints, RGB(40 * k, 0, 255 - 40 * k)));
        s->SetBounds(10 + 7 * k, k * kPitch, 60, 7);  // nowhere symmetric about the middle
        stripes.push_back(s);
    }
    UpdateWindow(form.Handle());
    const int changed[] = {1, 3, 4};
    form.HoldInvalidation();
    for (int k : changed) stripes[k]->Invalidate();
    form.ReleaseInvalidation();
    HRGN held = CreateRectRgn(0, 0, 0, 0), each = CreateRectRgn(0, 0, 0, 0);
    ASSERT_EQ(GetUpdateRgn(form.Handle(), held, FALSE), COMPLEXREGION);
    ValidateRect(form.Handle(), nullptr);
    for (int k : changed) {
        const RECT r = stripes[k]->BoundsRect();
        InvalidateRect(form.Handle(), &r, FALSE);
    }
    ASSERT_NE(GetUpdateRgn(form.Handle(), each, FALSE), ERROR);
    EXPECT_TRUE(EqualRgn(held, each));
    DeleteObject(held);
    DeleteObject(each);
}

// Many changes under a hold reach the system as their bounding box: an update region of more
// rectangles than it hands over in one request would cost the paint another.
TEST_F(Page, ManyChangesUnderAHoldReachTheSystemAsTheirBoundingBox) {
    form->HoldInvalidation();
    for (int k = 0; k < 40; k += 2) stripes[k]->Invalidate();
    form->ReleaseInvalidation();
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetUpdateRgn(Hwnd(), region, FALSE), SIMPLEREGION);
    DeleteObject(region);
    UpdateWindow(Hwnd());
    EXPECT_EQ(paints, 20);
    EXPECT_EQ(DifferFromDrawing(), 0);
}

// However many changed under one hold, each is redrawn alone: none of the unchanged ones between.
TEST_F(Page, ScatteredChangesAreRedrawnAloneHoweverMany) {
    const struct {
        const char* name;
        std::vector<int> changed;
    } cases[] = {
        {"two far apart", {1, 48}},
        {"every other one of a screenful", {0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30, 32, 34, 36, 38, 40}},
        {"the same one twice", {7, 7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        form->HoldInvalidation();
        for (int k : c.changed) stripes[k]->Invalidate();
        form->ReleaseInvalidation();
        paints = 0;
        UpdateWindow(Hwnd());
        EXPECT_EQ(paints, static_cast<int>(std::set<int>(c.changed.begin(), c.changed.end()).size()));
        EXPECT_EQ(DifferFromDrawing(), 0);
    }
}

// A live value beside a name, changing width, over the controls beneath it: only the value's
// part is redrawn, and the window shows what a whole drawing shows.
TEST_F(Page, ALabelsValueRedrawsItsOwnPartAndShowsAsAWholeDrawing) {
    auto* label = form->InsertControl(std::make_unique<TLabel>());
    label->SetBounds(20, 100, 65, 17);
    label->SetCaption(L"TANK1");
    UpdateWindow(Hwnd());
    const int captionRight = label->Width();
    for (const wchar_t* value : {L"1.25 V", L"160.4 mV", L"", L"4.7 k\u03a9", L"9"}) {
        SCOPED_TRACE(testing::Message() << "a value of " << std::wstring(value).size() << " letters");
        label->SetValueText(value);
        RECT pending{};
        ASSERT_TRUE(GetUpdateRect(Hwnd(), &pending, FALSE));
        EXPECT_GE(pending.left, captionRight) << "the name is drawn again";
        UpdateWindow(Hwnd());
        EXPECT_EQ(DifferFromDrawing(), 0);
    }
}

// A change inside a control that paints all of its rectangle draws nothing beneath it there; a
// control that shows what lies beneath has that drawn first.
TEST_F(Page, WhatAnOpaqueControlCoversIsNotDrawnBeneathIt) {
    const struct {
        const char* name;
        bool opaque;
        int paints;  // the block, and the stripes beneath it when they show
    } cases[] = {{"opaque", true, 1}, {"see-through", false, 3}};  // stripes 3 and 4 meet the change
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int blockPaints = 0;
        auto* block = form->InsertControl(std::make_unique<Block>(blockPaints, c.opaque));
        block->SetBounds(40, 20, 60, 40);  // over stripes 2 to 5
        UpdateWindow(Hwnd());
        paints = blockPaints = 0;
        form->InvalidateContent(RECT{50, 30, 90, 50});  // inside the block
        UpdateWindow(Hwnd());
        EXPECT_EQ(paints + blockPaints, c.paints);
        EXPECT_EQ(blockPaints, 1);
        EXPECT_EQ(DifferFromDrawing(), 0);
        delete block;
        UpdateWindow(Hwnd());
    }
}

// The marks a page keeps stay few however many come, and still cover each of them, each joining
// the one it grows least rather than all of them becoming one box.
TEST(BackBuffer, ManyMarksStayFewAndCoverEveryOne) {
    TBackBuffer page(400, 400, nullptr);
    ASSERT_TRUE(page.Usable());
    page.TakeDirty(RECT{0, 0, 400, 400});  // new: all of it
    std::vector<RECT> marks;
    for (int row = 0; row < 20; ++row)
        for (int column = 0; column < 10; ++column) marks.push_back(RECT{column * 40, row * 20, column * 40 + 8, row * 20 + 5});
    for (const RECT& r : marks) page.MarkDirty(r);
    const std::vector<RECT> taken = page.TakeDirty(RECT{0, 0, 400, 400});
    EXPECT_LE(taken.size(), 64u);
    long long area = 0;
    for (const RECT& t : taken) area += static_cast<long long>(t.right - t.left) * (t.bottom - t.top);
    EXPECT_LT(area, 400 * 400 / 2) << "merged into one box";
    for (const RECT& m : marks) {
        bool covered = false;
        for (const RECT& t : taken) covered |= m.left >= t.left && m.right <= t.right && m.top >= t.top && m.bottom <= t.bottom;
        EXPECT_TRUE(covered) << m.left << "," << m.top;
    }
    EXPECT_TRUE(page.TakeDirty(RECT{0, 0, 400, 400}).empty()) << "still marked once taken";
}

TEST_F(Page, AScrollDrawsOnlyTheStripThatCameIntoView) {
    // A hidden child window (a field not open) shows nothing over the page.
    HWND field = CreateWindowExW(0, L"EDIT", L"", WS_CHILD, 0, 0, 50, 20, Hwnd(), nullptr, nullptr, nullptr);
    const struct {
        const char* name;
        UINT key;
        int position, drawn;  // stripes meeting the strip
    } steps[] = {
        {"a line down: rows 506..513", VK_DOWN, 8, 2},  // stripes 50 (rows 500..506) and 51
        {"another: rows 514..521", VK_DOWN, 16, 2},     // 51 and 52
        {"a line up: rows 8..15", VK_UP, 8, 1},         // 1 (rows 10..16)
        {"a page down", VK_NEXT, 8 + 506, 51},          // as far as the page is high: drawn whole
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        paints = 0;
        Key(s.key);
        UpdateWindow(Hwnd());
        EXPECT_EQ(Pos(), s.position);
        EXPECT_LE(paints, s.drawn);
        EXPECT_GT(paints, 0);
        EXPECT_EQ(DifferFromDrawing(), 0);
    }
    DestroyWindow(field);
}

TEST_F(Page, AFieldShownOverThePageHasAScrollDrawnWhole) {
    HWND field = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE, 0, 300, 50, 20, Hwnd(), nullptr, nullptr,
                                 nullptr);
    UpdateWindow(Hwnd());
    paints = 0;
    Key(VK_DOWN);
    UpdateWindow(Hwnd());
    EXPECT_EQ(Pos(), 8);
    EXPECT_GE(paints, 50);  // every stripe in view
    DestroyWindow(field);
}

}  // namespace

// Paint: the kept page (platform/form/back_buffer.h) brought up to date where it was marked, then
// blitted where the system asks; an expose of what did not change draws no control. A mirrored
// form keeps its page mirrored, so that every glyph reaches the window the right way round.
#include "platform/form/form.h"

#include <algorithm>
#include <memory>
#include <type_traits>
#include <utility>

#include "platform/form/children.h"
#include "platform/form/back_buffer.h"

namespace platform {

namespace {

// The most rectangles a hold hands to the system as a region: the system's paint reads back an
// update region of up to sixteen in one request.
constexpr size_t kHeldRects = 12;

// What a control's Paint may change of the surface it draws on, put back after each control:
// SaveDC and RestoreDC cost several microseconds a pair under Wine, more than most controls'
// pictures.
class TSurfaceState {
public:
    explicit TSurfaceState(HDC dc)
        : pen_(GetCurrentObject(dc, OBJ_PEN)),
          brush_(GetCurrentObject(dc, OBJ_BRUSH)),
          font_(GetCurrentObject(dc, OBJ_FONT)),
          text_(GetTextColor(dc)),
          back_(GetBkColor(dc)),
          dcPen_(GetDCPenColor(dc)),
          dcBrush_(GetDCBrushColor(dc)),
          mode_(GetBkMode(dc)),
          align_(GetTextAlign(dc)) {
        GetCurrentPositionEx(dc, &position_);
        GetViewportOrgEx(dc, &origin_);
    }
    void PutBack(HDC dc) const {
        SelectObject(dc, pen_);
        SelectObject(dc, brush_);
        // Selecting even the same font again costs more than a control's whole picture.
        if (GetCurrentObject(dc, OBJ_FONT) != font_) SelectObject(dc, font_);
        SetTextColor(dc, text_);
        SetBkColor(dc, back_);
        SetDCPenColor(dc, dcPen_);
        SetDCBrushColor(dc, dcBrush_);
        SetBkMode(dc, mode_);
        SetTextAlign(dc, align_);
        MoveToEx(dc, position_.x, position_.y, nullptr);
        SetViewportOrgEx(dc, origin_.x, origin_.y, nullptr);
    }

private:
    HGDIOBJ pen_, brush_, font_;
    COLORREF text_, back_, dcPen_, dcBrush_;
    int mode_;
    UINT align_;
    POINT position_{}, origin_{};
};

// Paints a control with its origin at (x, y) of `dc` (a surface `width` wide), clipped to its own
// rectangle and to `area` (null: the whole surface), the clip `dc` holds on entry being that area
// alone (IntersectClipRect of it on an unclipped surface). `dc` is left as `state` describes.
void PaintAt(TControl& c, HDC dc, int x, int y, int width, const RECT* area, const TSurfaceState& state) {
    if (const DWORD layout = GetLayout(dc); (layout & LAYOUT_RTL) && c.KeepsOrientation()) {
        // Unmirrored, where the mirrored layout puts it: a digit seen in a mirror is another digit.
        const int saved = SaveDC(dc);
        SetLayout(dc, 0);
        SetViewportOrgEx(dc, width - x - c.Width(), y, nullptr);
        IntersectClipRect(dc, 0, 0, c.Width(), c.Height());
        c.Paint(dc);
        RestoreDC(dc, saved);
        if (GetLayout(dc) != layout) SetLayout(dc, layout);
        return;
    }
    SetViewportOrgEx(dc, x, y, nullptr);
    IntersectClipRect(dc, 0, 0, c.Width(), c.Height());
    c.Paint(dc);
    state.PutBack(dc);
    // The clip as it was: the same call on the same surface gives the same region.
    SelectClipRgn(dc, nullptr);
    if (area) IntersectClipRect(dc, area->left, area->top, area->right, area->bottom);
}

// The area (left, top, w, h) of `from` to (x, y) of `target`. A mirrored surface holds it
// mirrored: a mirrored target (the window) takes it through the same mirror, any other (a
// picture) gets it as the screen shows it.
void CopyOut(HDC target, int x, int y, int w, int h, TBackBuffer& from, int left, int top) {
    HDC source = from.DC();
    const DWORD layout = GetLayout(source);
    if (!(layout & LAYOUT_RTL) || (GetLayout(target) & LAYOUT_RTL)) {
        BitBlt(target, x, y, w, h, source, left, top, SRCCOPY);
        return;
    }
    SetLayout(source, 0);
    BitBlt(target, x, y, w, h, source, from.Width() - left - w, top, SRCCOPY);
    SetLayout(source, layout);
}

}  // namespace

void TForm::SetUpSurface(HDC dc) const {
    SetLayout(dc, mirrored_ ? LAYOUT_RTL : 0);
    SetTextAlign(dc, rightToLeftReading_ ? TA_RTLREADING : 0);
}

bool TForm::PageReady() {
    const int w = std::max(clientW_, 1), h = std::max(clientH_, 1);
    if (!buffer_ || buffer_->Width() < w || buffer_->Height() < h) {
        buffer_.reset();
        buffer_ = std::make_unique<TBackBuffer>(w, h, font_);
        if (!buffer_->Usable()) {
            buffer_.reset();
            return false;
        }
        SetUpSurface(buffer_->DC());
    }
    // A page kept from another scroll position shows nothing of this one.
    if (pageTop_ != vertScrollBar_.Position()) {
        pageTop_ = vertScrollBar_.Position();
        buffer_->MarkAllDirty();
    }
    return true;
}

void TForm::DropBuffer() { buffer_.reset(); }

void TForm::InvalidatePage() {
    if (buffer_) buffer_->MarkAllDirty();
    if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

void TForm::BringUpToDateIn(const RECT& area) {
    const long long top = static_cast<long long>(area.top) + vertScrollBar_.Position();
    const long long bottom = static_cast<long long>(area.bottom) + vertScrollBar_.Position();
    std::vector<uint32_t> hits;
    children_->Candidates(top, bottom, hits);
    std::vector<TControl*> stale;
    for (uint32_t i : hits) {
        // What comes into view is built here, before it is drawn (its record covers it).
        if (!children_->Meets(i, top, bottom, area.left, area.right)) continue;
        TControl* c = children_->At(i);
        if (!c || !c->Stale()) continue;
        if (c->left_ >= area.right || c->left_ + c->width_ <= area.left) continue;
        if (c->top_ >= bottom || c->top_ + c->height_ <= top) continue;
        stale.push_back(c);
    }
    // Collected first: bringing a control up to date may move it in the index.
    for (TControl* c : stale) BringUpToDate(*c);
}

void TForm::DrawPage(const RECT& area) {
    // Each area drawn alone on an unclipped surface: only the controls meeting it are painted.
    HDC dc = buffer_->DC();
    SelectClipRgn(dc, nullptr);
    IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
    const long long top = static_cast<long long>(area.top) + pageTop_;
    const long long bottom = static_cast<long long>(area.bottom) + pageTop_;
    std::vector<uint32_t>& hits = drawHits_;
    children_->Candidates(top, bottom, hits);
    std::vector<TControl*>& meeting = drawMeeting_;
    meeting.clear();
    // The last control that covers the whole area and paints all of it hides the page's colour
    // and every control beneath it there.
    size_t from = 0;
    bool covered = false;
    for (uint32_t i : hits) {
        TControl* c = children_->BuiltAt(i);
        if (!c || c->width_ <= 0 || c->height_ <= 0) continue;
        if (c->left_ >= area.right || c->left_ + c->width_ <= area.left) continue;
        if (c->top_ >= bottom || c->top_ + c->height_ <= top) continue;
        if (c->left_ <= area.left && c->left_ + c->width_ >= area.right && c->top_ <= top &&
            c->top_ + c->height_ >= bottom && c->Opaque()) {
            from = meeting.size();
            covered = true;
        }
        meeting.push_back(c);
    }
    SetBkColor(dc, PartColor(TPart::Back, ColorToRGB(color_)));
    if (!covered) ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &area, nullptr, 0, nullptr);
    SetBkMode(dc, TRANSPARENT);
    const TSurfaceState state(dc);
    for (size_t k = from; k < meeting.size(); ++k) {
        TControl& c = *meeting[k];
        PaintAt(c, dc, c.left_, static_cast<int>(c.top_ - pageTop_), buffer_->Width(), &area, state);
    }
}

void TForm::RedrawMarked() {
    const RECT page{0, 0, clientW_, clientH_};
    std::vector<RECT> marked = buffer_->TakeDirty(page);
    // Within the area being painted every control is up to date already (WmPaint).
    const RECT& p = painting_;
    for (const RECT& r : marked)
        if (r.left < p.left || r.right > p.right || r.top < p.top || r.bottom > p.bottom) BringUpToDateIn(r);
    // What a stale control changed while it was brought up to date is marked and joins the redraw.
    for (const RECT& r : buffer_->TakeDirty(page)) marked.push_back(r);
    if (marked.empty()) return;
    // The page's surface left as it was found, without a SaveDC (see TSurfaceState).
    HDC dc = buffer_->DC();
    const COLORREF back = GetBkColor(dc);
    const int mode = GetBkMode(dc);
    for (const RECT& r : marked) DrawPage(r);
    SelectClipRgn(dc, nullptr);
    SetBkColor(dc, back);
    SetBkMode(dc, mode);
}

void TForm::PaintClient(HDC dc, int x, int y) {
    if (!hwnd_ || clientW_ <= 0 || clientH_ <= 0 || !PageReady()) return;
    // Drawn whole, as it is now, whatever the page kept.
    buffer_->MarkAllDirty();
    RedrawMarked();
    CopyOut(dc, x, y, clientW_, clientH_, *buffer_, 0, 0);
}

void TForm::PaintControl(TControl& control, HDC dc, int x, int y) {
    BringUpToDate(control);
    if (control.width_ <= 0 || control.height_ <= 0) return;
    // A canvas of its own: the kept page stays as shown.
    TBackBuffer canvas(control.width_, control.height_, font_);
    if (!canvas.Usable()) return;
    SetUpSurface(canvas.DC());
    RECT all{0, 0, control.width_, control.height_};
    SetBkColor(canvas.DC(), PartColor(TPart::Back, ColorToRGB(color_)));
    ExtTextOutW(canvas.DC(), 0, 0, ETO_OPAQUE, &all, nullptr, 0, nullptr);
    SetBkMode(canvas.DC(), TRANSPARENT);
    PaintAt(control, canvas.DC(), 0, 0, canvas.Width(), nullptr, TSurfaceState(canvas.DC()));
    CopyOut(dc, x, y, control.width_, control.height_, canvas, 0, 0);
}

LRESULT TForm::WmPaint() {
    const HWND hwnd = hwnd_;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (clientW_ > 0 && clientH_ > 0 && PageReady()) {
        // What a stale control changes inside the area joins this paint (InvalidateContent).
        painting_ = ps.rcPaint;
        BringUpToDateIn(ps.rcPaint);
        RedrawMarked();
        painting_ = RECT{};
        const RECT& r = ps.rcPaint;
        CopyOut(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, *buffer_, r.left, r.top);
    }
    EndPaint(hwnd, &ps);
    return 0;
}

void TForm::InvalidateContent(const RECT& r) {
    // A hidden window is painted whole when shown; skipping it keeps building big forms cheap. A
    // control being built was never drawn: what it covers is drawn once it is built.
    if (!hwnd_ || !shown_ || children_->Building() != TChildren::kNone) return;
    RECT onScreen = r;
    OffsetRect(&onScreen, 0, -vertScrollBar_.Position());
    RECT client{0, 0, clientW_, clientH_}, hit;
    if (!IntersectRect(&hit, &onScreen, &client)) return;
    if (buffer_) buffer_->MarkDirty(hit);
    // Inside the area being painted it is redrawn and shown by this paint.
    const RECT& p = painting_;
    const bool inside = hit.left >= p.left && hit.right <= p.right && hit.top >= p.top && hit.bottom <= p.bottom;
    if (inside) return;
    if (invalidationHolds_ > 0) {
        UnionRect(&heldInvalid_, &heldInvalid_, &hit);
        if (heldRects_.size() <= kHeldRects) heldRects_.push_back(hit);
    }
    else
        InvalidateRect(hwnd_, &hit, FALSE);
}

void TForm::HoldInvalidation() { ++invalidationHolds_; }

void TForm::ReleaseInvalidation() {
    if (invalidationHolds_ == 0 || --invalidationHolds_ > 0) return;
    const RECT held = std::exchange(heldInvalid_, RECT{});
    const size_t count = heldRects_.size();
    struct {
        RGNDATAHEADER header;
        RECT rects[kHeldRects];
    } data{};
    if (count >= 2 && count <= kHeldRects) std::copy(heldRects_.begin(), heldRects_.end(), data.rects);
    heldRects_.clear();  // its room kept for the next pass
    if (!hwnd_ || IsRectEmpty(&held)) return;
    // A few scattered changes reach the system as what they cover, so that the paint blits no
    // more; many as their bounding box, whose update region the system hands over in one go.
    if (count < 2 || count > kHeldRects) {
        InvalidateRect(hwnd_, &held, FALSE);
        return;
    }
    data.header = {sizeof(RGNDATAHEADER), RDH_RECTANGLES, static_cast<DWORD>(count),
                   static_cast<DWORD>(count * sizeof(RECT)), held};
    const std::unique_ptr<std::remove_pointer_t<HRGN>, decltype(&DeleteObject)> region(
        ExtCreateRegion(nullptr, sizeof(data.header) + data.header.nRgnSize, reinterpret_cast<const RGNDATA*>(&data)),
        &DeleteObject);
    if (region)
        InvalidateRgn(hwnd_, region.get(), FALSE);
    else
        InvalidateRect(hwnd_, &held, FALSE);
}

}  // namespace platform

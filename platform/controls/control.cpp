/*
 * Keeps a control's bounds, colours, caption and accessible name, and allocates controls from a
 * heap they share. A change is stored first and then reported through parent_, which repaints and
 * tells accessibility clients; outside a form nothing is reported. Bounds are held twice: in the
 * form's pixels for drawing, and at 96 per inch in design_, so that a new DPI is scaled from the
 * design and not from pixels already rounded. SetBounds updates both, while ApplyScaledDesign
 * derives the pixels from the design.
 */
#include "platform/controls/control.h"

#include <oleacc.h>

#include <new>

namespace platform {

TControl::TControl(int width, int height) : width_(width), height_(height), design_{0, 0, width, height} {}

namespace {

SRWLOCK g_heapLock = SRWLOCK_INIT;
HANDLE g_heap = nullptr;
size_t g_liveControls = 0;

}  // namespace

void* TControl::operator new(size_t size) {
    AcquireSRWLockExclusive(&g_heapLock);
    if (!g_heap) g_heap = HeapCreate(0, 0, 0);
    void* p = g_heap ? HeapAlloc(g_heap, 0, size) : nullptr;
    // Counts only blocks handed out, since operator delete destroys the heap when this count
    // returns to zero.
    if (p) ++g_liveControls;
    ReleaseSRWLockExclusive(&g_heapLock);
    // Thrown after the lock is released: an SRW lock has no owner to unwind it, and the next
    // allocation would wait forever.
    if (!p) throw std::bad_alloc();
    return p;
}

void TControl::operator delete(void* p) noexcept {
    if (!p) return;
    AcquireSRWLockExclusive(&g_heapLock);
    HeapFree(g_heap, 0, p);
    if (--g_liveControls == 0) {
        HeapDestroy(g_heap);
        g_heap = nullptr;
    }
    ReleaseSRWLockExclusive(&g_heapLock);
}

TControl::~TControl() {
    // The derived part is already destroyed here, so virtual calls made from ChildGone no longer
    // reach the control's own kind.
    if (parent_) parent_->ChildGone(*this);
}

void TControl::SetBounds(int left, int top, int width, int height) {
    KeepDesign(left, top, width, height);
    ApplyBounds(left, top, width, height);
}

void TControl::KeepDesign(int left, int top, int width, int height) {
    const int dpi = PixelsPerInch();
    // Edges are converted, not sizes: at 144 per inch, left 15 and width 30 give design edges 10
    // and 30.
    if (dpi == 96)
        design_ = RECT{left, top, left + width, top + height};
    else
        design_ = RECT{MulDiv(left, 96, dpi), MulDiv(top, 96, dpi), MulDiv(left + width, 96, dpi),
                       MulDiv(top + height, 96, dpi)};
}

void TControl::SetWidthRedrawing(int width, const RECT& part) {
    KeepDesign(left_, top_, width, height_);
    if (width != width_) {
        width_ = width;
        if (parent_) parent_->ChildBoundsChanged(false, false);
    }
    // `part` is shifted by the control's position because the form invalidates in content
    // coordinates.
    if (parent_ && !IsRectEmpty(&part))
        parent_->InvalidateContent(RECT{left_ + part.left, top_ + part.top, left_ + part.right, top_ + part.bottom});
}

void TControl::ApplyBounds(int left, int top, int width, int height) {
    if (left == left_ && top == top_ && width == width_ && height == height_) return;
    const bool moved = left != left_ || top != top_;
    const bool vertical = top != top_ || height != height_;
    // Invalidated before and after the change, so that both the place left and the place taken are
    // redrawn.
    Invalidate();
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    if (parent_) parent_->ChildBoundsChanged(moved, vertical);
    Invalidate();
}

TColor TControl::Color() const {
    if (parentColor_ && parent_) return parent_->Color();
    return color_;
}

void TControl::SetColor(TColor v) {
    // An equal colour still goes on while parentColor_ is set, as the flag must be cleared.
    if (v == color_ && !parentColor_) return;
    color_ = v;
    parentColor_ = false;
    Invalidate();
}

void TControl::SetParentColor(bool v) {
    if (v == parentColor_) return;
    parentColor_ = v;
    Invalidate();
}

void TControl::SetCaption(const std::wstring& v) {
    if (caption_.View() == v) return;
    caption_.Assign(v);
    Invalidate();
    AccessChanged(acName);
}

void TControl::SetFontColor(TColor v) { ChangeShown(fontColor_, v); }

void TControl::SetEnabled(bool v) {
    if (v == enabled_) return;
    enabled_ = v;
    Invalidate();
    AccessChanged(acState);
}

bool TControl::Focused() const { return parent_ && parent_->FocusedControl() == this; }

int TControl::PixelsPerInch() const { return parent_ ? parent_->PixelsPerInch() : 96; }

int TControl::ScaleValue(int designPixels) const {
    const int dpi = PixelsPerInch();
    return dpi == 96 ? designPixels : MulDiv(designPixels, dpi, 96);
}

void TControl::AccessChanged(TAccessChange what) {
    if (parent_) parent_->ChildAccessChanged(*this, what);
}

void TControl::Invalidate() {
    if (parent_) parent_->InvalidateContent(BoundsRect());
}

bool Inside(const TControl& c, int x, int y) { return x >= 0 && y >= 0 && x < c.Width() && y < c.Height(); }

void TControl::ApplyScaledDesign() {
    // Edges are scaled, not sizes: controls that touch at 96 per inch touch at every DPI.
    const RECT d = design_;
    // At 120 per inch, design edges 10 and 21 become 13 and 26, a width of 13; scaling the width
    // 11 by itself would give 14 and overlap a neighbour that starts at 21.
    const int l = ScaleValue(d.left), t = ScaleValue(d.top);
    ApplyBounds(l, t, ScaleValue(d.right) - l, ScaleValue(d.bottom) - t);
}

TControl::TAccessRare& TControl::AccessRare() {
    if (!accRare_) accRare_ = std::make_unique<TAccessRare>();
    return *accRare_;
}

void TControl::SetAccessValueFrom(TControl* source) {
    // Clearing a source that was never set allocates nothing.
    if (source || accRare_) AccessRare().valueFrom = source;
    if (source) source->Labels(*this, true);
}

void TControl::SetAccessName(const std::wstring& v) {
    if (!v.empty() || accRare_) AccessRare().name = v;
}

const std::wstring& TControl::AccessName() const {
    // Gives the returned reference something lasting to refer to when no name was allocated.
    static const std::wstring none;
    return accRare_ ? accRare_->name : none;
}

std::wstring TControl::AccessibleName() const {
    if (!AccessName().empty()) return AccessName();
    return accNameFrom_ ? accNameFrom_->Caption() : Caption();
}

TAccessInfo TControl::AccessInfo() const { return {ROLE_SYSTEM_CLIENT, 0, AccessibleName(), {}, {}, {}}; }

}  // namespace platform

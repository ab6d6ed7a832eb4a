// The form's children: joining and leaving, child order, hit-testing through the band index, the
// controls in view, the keyboard focus.
#include "platform/form/form.h"

#include <algorithm>

#include "platform/form/accessible_controls.h"
#include "platform/form/children.h"
#include "platform/text/sysutils.h"

namespace platform {

int TForm::ControlCount() const { return static_cast<int>(children_->Count()); }

TControl* TForm::Controls(int p) const {
    if (p < 0 || p >= ControlCount()) throw ERangeError();
    return children_->At(static_cast<uint32_t>(p));
}

TControl* TForm::BuiltControl(int p) const {
    if (p < 0 || p >= ControlCount()) throw ERangeError();
    return children_->BuiltAt(static_cast<uint32_t>(p));
}

void TForm::ReserveControl(uint32_t group, const RECT& design, bool orderedAfterWindowless, bool canFocus) {
    children_->Reserve(group, {design.left, design.top, design.right, design.bottom}, orderedAfterWindowless,
                       canFocus);
}

void TForm::BuildReserved(uint32_t group) { children_->BuildGroup(group); }

void TForm::ExpectChildren(size_t leading, size_t trailing) { children_->Expect(leading, trailing); }

void TForm::TrimChildren() { children_->Trim(); }

void TForm::ForEachBuilt(const std::function<void(TControl&)>& f) const { children_->ForEachBuilt(f); }

void TForm::BringUpToDate(TControl& control) {
    if (!control.Stale()) return;
    control.stale_ = false;
    if (OnBringUpToDate) OnBringUpToDate(control);
}

void TForm::Adopt(std::unique_ptr<TControl> control) {
    if (!control) return;
    TControl* c = control.release();
    c->parent_ = this;
    const uint32_t group = children_->Building();
    const auto [order, reserved] = children_->Adopt(c, c->OrderedAfterWindowless());
    // Built of a record: where its group stands now, beyond its laid-out place.
    const POINT shift = reserved && GroupShift ? GroupShift(group) : POINT{0, 0};
    if (shift.x != 0 || shift.y != 0) OffsetRect(&c->design_, shift.x, shift.y);
    // Its bounds so far were at 96 pixels per inch.
    if (dpi_ != 96 || shift.x != 0 || shift.y != 0) c->ApplyScaledDesign();
    c->ParentChanged();
    c->Invalidate();
    if (reserved && access_) access_->Built(*c, order);
}

void TForm::ChildBoundsChanged(bool moved, bool vertical) {
    ++boundsChanges_;  // a resize without a move leaves the children's version as it was
    children_->BoundsChanged(moved, vertical);
}

void TForm::ChildAccessChanged(TControl& child, TAccessChange what) {
    if (!destroying_) AccessibleControls().Changed(child, what);
}

void TForm::ChildGone(TControl& child) {
    if (!destroying_) Forget(&child);
}

void TForm::Forget(TControl* control) {
    // Runs from the control's destructor: no virtual call on it any more.
    children_->Forget(control);
    if (focused_ == control) focused_ = nullptr;
    if (captured_ == control) captured_ = nullptr;
    if (hovered_ == control) hovered_ = nullptr;
    std::erase_if(shortcuts_, [&](const TShortcut& s) { return s.Control == control; });
    if (access_) access_->Forget(*control);
    InvalidateContent(control->BoundsRect());
    control->parent_ = nullptr;
}

void TForm::DropFarGroups() {
    sweepPosted_ = false;
    // Only between messages: a handler further up the stack may hold a control.
    if (!OnDropGroup || handlerDepth_ > 1 || destroying_ || !hwnd_ || !shown_ || clientH_ <= 0) return;
    const long long top = vertScrollBar_.Position(), page = clientH_;
    std::vector<uint32_t> groups;
    children_->GroupsBuiltOutside(top - 2 * page, top + 3 * page, groups);
    std::vector<TControl*> controls;
    for (uint32_t group : groups) {
        children_->BuiltOfGroup(group, controls);
        const bool held = std::any_of(controls.begin(), controls.end(), [&](const TControl* c) {
            return c == focused_ || c == hovered_ || c == captured_ ||
                   std::any_of(shortcuts_.begin(), shortcuts_.end(), [&](const TShortcut& s) { return s.Control == c; });
        });
        if (held || !OnDropGroup(group)) continue;
        controls.clear();
        children_->DropGroup(group, controls);
        for (TControl* c : controls) {
            if (access_) access_->Forget(*c);
            c->parent_ = nullptr;  // gone with its place kept: no ChildGone
            delete c;
        }
    }
}

TControl* TForm::ControlAt(int contentX, int contentY) const { return children_->ControlAt(contentX, contentY); }

void TForm::ControlsInView(std::vector<TControl*>& out) const {
    out.clear();
    if (!hwnd_ || !shown_ || clientW_ <= 0 || clientH_ <= 0) return;
    const long long top = vertScrollBar_.Position();
    children_->ControlsIn(top, top + clientH_, clientW_, out);
}

uint64_t TForm::ChildrenVersion() const { return children_->LayoutVersion(); }

TForm::TViewStamp TForm::ViewStamp() const {
    return {children_->LayoutVersion(), boundsChanges_, vertScrollBar_.Position(), clientW_, clientH_,
            hwnd_ != nullptr && shown_};
}

void TForm::SetFocusedControl(TControl* control) {
    if (control && control->parent_ != this) return;
    if (control == focused_) return;
    TControl* old = focused_;
    focused_ = control;
    if (old) old->Invalidate();
    if (control) {
        control->Invalidate();
        ScrollInView(control);
        AccessibleControls().FocusChanged(*control);
    }
    if (OnFocusChanged) OnFocusChanged(control);
}

void TForm::SetShortcut(UINT vk, TControl* control, const std::wstring& name) {
    // A key has at most one entry: a new control replaces the old, and a null one just removes it.
    // A control may hold several keys, of which AccessShortcut names the first.
    std::erase_if(shortcuts_, [&](const TShortcut& s) { return s.Key == vk; });
    if (control && control->parent_ == this) shortcuts_.push_back({vk, control, name});
}

bool TForm::IsShortcut(UINT vk) const {
    return std::any_of(shortcuts_.begin(), shortcuts_.end(), [&](const TShortcut& s) { return s.Key == vk; });
}

SIZE TForm::TextExtent(std::wstring_view text) const {
    // The DC is kept between calls with the font selected. CreateFontForDpi drops it when the font
    // changes, and the next call makes it anew.
    if (!measureDC_) {
        measureDC_ = CreateCompatibleDC(nullptr);
        SelectObject(measureDC_, font_ ? font_ : GetStockObject(DEFAULT_GUI_FONT));
    }
    SIZE s{0, 0};
    GetTextExtentPoint32W(measureDC_, text.data(), static_cast<int>(text.size()), &s);
    // An empty text measures no height, so the font's line height stands in and the width stays 0.
    if (text.empty()) {
        TEXTMETRICW tm{};
        GetTextMetricsW(measureDC_, &tm);
        s.cy = tm.tmHeight;
    }
    return s;
}

}  // namespace platform

// The form's children: joining and leaving, child order, hit-testing through the band index, the
// controls in view, the keyboard focus.
#include "platform/form/form.h"

#include <algorithm>

#include "platform/form/accessible_controls.h"
#include "platform/sysutils.h"

namespace platform {

int TForm::ControlCount() const { return static_cast<int>(leading_.size() + trailing_.size()); }

TControl* TForm::Controls(int p) const {
    if (p < 0 || p >= ControlCount()) throw ERangeError();
    return At(static_cast<uint32_t>(p));
}

TControl* TForm::At(uint32_t order) const {
    return order < leading_.size() ? leading_[order].get() : trailing_[order - leading_.size()].get();
}

void TForm::Adopt(std::unique_ptr<TControl> control) {
    if (!control) return;
    TControl* c = control.get();
    c->parent_ = this;
    (c->OrderedAfterWindowless() ? trailing_ : leading_).push_back(std::move(control));
    bands_.MarkDirty();
    ++layoutVersion_;
    // Its bounds so far were at 96 pixels per inch.
    if (dpi_ != 96) c->ApplyScaledDesign();
    c->ParentChanged();
    c->Invalidate();
}

void TForm::ChildBoundsChanged(bool moved, bool vertical) {
    if (moved) ++layoutVersion_;
    if (vertical) bands_.MarkDirty();
}

void TForm::ChildAccessChanged(TControl& child, TAccessChange what) {
    if (!destroying_) AccessibleControls().Changed(child, what);
}

void TForm::ChildGone(TControl& child) {
    if (!destroying_) Forget(&child);
}

void TForm::Forget(TControl* control) {
    // Runs from the control's destructor: no virtual call on it any more.
    for (auto* list : {&leading_, &trailing_}) {
        auto it = std::find_if(list->rbegin(), list->rend(), [&](const auto& p) { return p.get() == control; });
        if (it != list->rend()) {
            it->release();
            list->erase(std::next(it).base());
            break;
        }
    }
    if (focused_ == control) focused_ = nullptr;
    if (captured_ == control) captured_ = nullptr;
    if (hovered_ == control) hovered_ = nullptr;
    std::erase_if(shortcuts_, [&](const TShortcut& s) { return s.Control == control; });
    bands_.MarkDirty();
    ++layoutVersion_;
    if (access_) access_->Forget(*control);
    InvalidateContent(control->BoundsRect());
    control->parent_ = nullptr;
}

void TForm::Candidates(long long top, long long bottom, std::vector<uint32_t>& out) const {
    if (bands_.Dirty())
        bands_.Rebuild(static_cast<uint32_t>(ControlCount()), [this](uint32_t i) {
            const TControl* c = At(i);
            return TBandExtent{c->top_, c->height_};
        });
    bands_.Candidates(top, bottom, out);
}

TControl* TForm::ControlAt(int contentX, int contentY) const {
    std::vector<uint32_t> hits;
    Candidates(contentY, static_cast<long long>(contentY) + 1, hits);
    for (auto it = hits.rbegin(); it != hits.rend(); ++it) {
        TControl* c = At(*it);
        if (contentX >= c->left_ && contentX < c->left_ + c->width_ && contentY >= c->top_ &&
            contentY < c->top_ + c->height_)
            return c;
    }
    return nullptr;
}

void TForm::ControlsInView(std::vector<TControl*>& out) const {
    out.clear();
    if (!hwnd_ || !shown_ || clientW_ <= 0 || clientH_ <= 0) return;
    const long long top = vertScrollBar_.Position(), bottom = top + clientH_;
    std::vector<uint32_t> hits;
    Candidates(top, bottom, hits);
    for (uint32_t i : hits) {
        TControl* c = At(i);
        if (c->width_ <= 0 || c->height_ <= 0) continue;
        if (c->left_ >= clientW_ || c->left_ + c->width_ <= 0) continue;
        if (c->top_ >= bottom || c->top_ + c->height_ <= top) continue;
        out.push_back(c);
    }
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
}

void TForm::SetShortcut(UINT vk, TControl* control, const std::wstring& name) {
    std::erase_if(shortcuts_, [&](const TShortcut& s) { return s.Key == vk; });
    if (control && control->parent_ == this) shortcuts_.push_back({vk, control, name});
}

bool TForm::IsShortcut(UINT vk) const {
    return std::any_of(shortcuts_.begin(), shortcuts_.end(), [&](const TShortcut& s) { return s.Key == vk; });
}

std::wstring TForm::AccessShortcut(const TControl& child) const {
    for (const TShortcut& s : shortcuts_)
        if (s.Control == &child) return s.Name;
    return {};
}

TAccessibleControls& TForm::AccessibleControls() {
    if (!access_) access_ = std::make_unique<TAccessibleControls>(static_cast<TAccessibleHost&>(*this));
    return *access_;
}

SIZE TForm::TextExtent(std::wstring_view text) const {
    if (!measureDC_) {
        measureDC_ = CreateCompatibleDC(nullptr);
        SelectObject(measureDC_, font_ ? font_ : GetStockObject(DEFAULT_GUI_FONT));
    }
    SIZE s{0, 0};
    GetTextExtentPoint32W(measureDC_, text.data(), static_cast<int>(text.size()), &s);
    if (text.empty()) {
        TEXTMETRICW tm{};
        GetTextMetricsW(measureDC_, &tm);
        s.cy = tm.tmHeight;
    }
    return s;
}

}  // namespace platform

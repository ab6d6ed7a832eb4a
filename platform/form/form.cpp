// The form's children: joining and leaving, child order, hit-testing through the band index, the
// controls in view, the keyboard focus.
#include "platform/form/form.h"

#include <algorithm>

#include "platform/form/accessible_controls.h"
#include "platform/text/sysutils.h"

namespace platform {

int TForm::ControlCount() const { return static_cast<int>(leading_.size() + trailing_.size()); }

TControl* TForm::Controls(int p) const {
    if (p < 0 || p >= ControlCount()) throw ERangeError();
    return At(static_cast<uint32_t>(p));
}

TControl* TForm::BuiltControl(int p) const {
    if (p < 0 || p >= ControlCount()) throw ERangeError();
    return BuiltAt(static_cast<uint32_t>(p));
}

TForm::TChild& TForm::Entry(uint32_t order) const {
    return order < leading_.size() ? leading_[order] : trailing_[order - leading_.size()];
}

TControl* TForm::BuiltAt(uint32_t order) const {
    if (!(Entry(order).group & kBuilt)) return nullptr;
    const bool leads = order < leading_.size();
    const TBuilt& built = leads ? builtLeading_ : builtTrailing_;
    const auto it = built.find(leads ? order : order - static_cast<uint32_t>(leading_.size()));
    return it == built.end() ? nullptr : it->second.get();
}

TControl* TForm::At(uint32_t order) const {
    const TChild& e = Entry(order);
    if (!(e.group & kBuilt)) BuildGroup(e.group & kGroup);
    return BuiltAt(order);
}

RECT TForm::ChildRect(uint32_t order) const {
    const TChild& e = Entry(order);
    if (const TControl* c = BuiltAt(order)) return c->BoundsRect();
    // Edges scaled as TControl::ApplyScaledDesign scales them.
    return {Scale(e.left), Scale(e.top), Scale(e.left + e.width), Scale(e.top + e.height)};
}

bool TForm::Meets(uint32_t order, long long top, long long bottom, int left, int right) const {
    const RECT r = ChildRect(order);
    return r.right > r.left && r.bottom > r.top && r.left < right && r.right > left && r.top < bottom &&
           r.bottom > top;
}

void TForm::ReserveControl(uint32_t group, const RECT& design, bool orderedAfterWindowless, bool canFocus) {
    auto& list = orderedAfterWindowless ? trailing_ : leading_;
    const auto saturated = [](long v) { return static_cast<int16_t>(std::clamp<long>(v, 0, INT16_MAX)); };
    TChild e;
    e.top = design.top;
    e.height = design.bottom - design.top;
    e.left = saturated(design.left);
    e.width = design.left > INT16_MAX ? INT16_MAX : saturated(design.right - design.left);
    if (e.left + e.width < std::min<long>(design.right, INT16_MAX)) e.width = INT16_MAX;
    e.group = (group & kGroup) | (canFocus ? kFocusable : 0);
    list.push_back(e);
    bands_.MarkDirty();
    ++layoutVersion_;
}

void TForm::ExpectChildren(size_t leading, size_t trailing) {
    leading_.reserve(leading_.size() + leading);
    trailing_.reserve(trailing_.size() + trailing);
}

void TForm::TrimChildren() {
    leading_.shrink_to_fit();
    trailing_.shrink_to_fit();
}

TForm::TChild* TForm::ReservedPlace(std::vector<TChild>& list, uint32_t group) const {
    auto it = std::lower_bound(list.begin(), list.end(), group,
                               [](const TChild& e, uint32_t g) { return (e.group & kGroup) < g; });
    for (; it != list.end() && (it->group & kGroup) == group; ++it)
        if (!(it->group & kBuilt)) return &*it;
    return nullptr;
}

void TForm::BuildGroup(uint32_t group) const {
    // One group at a time: a build asked for inside another is left for later.
    if (!OnBuildGroup || building_ != ~0u || destroying_) return;
    if (!ReservedPlace(leading_, group) && !ReservedPlace(trailing_, group)) return;
    building_ = group;
    filled_.clear();
    struct Done {
        uint32_t& building;
        ~Done() { building = ~0u; }
    } done{building_};
    OnBuildGroup(group);
    building_ = ~0u;
    // A control that left its record's rows, or moved, changes the index and the visual order,
    // and may reach what was drawn without it.
    std::vector<std::pair<TControl*, RECT>> filled;
    filled.swap(filled_);
    for (const auto& [c, r] : filled) {
        if (c->top_ == r.top && c->left_ == r.left && c->top_ + c->height_ <= r.bottom &&
            c->left_ + c->width_ <= r.right)
            continue;
        bands_.MarkDirty();
        ++const_cast<TForm*>(this)->layoutVersion_;
        c->Invalidate();
    }
}

void TForm::Adopt(std::unique_ptr<TControl> control) {
    if (!control) return;
    TControl* c = control.get();
    c->parent_ = this;
    const bool trails = c->OrderedAfterWindowless();
    auto& list = trails ? trailing_ : leading_;
    TBuilt& built = trails ? builtTrailing_ : builtLeading_;
    if (TChild* place = building_ != ~0u ? ReservedPlace(list, building_) : nullptr) {
        const auto index = static_cast<uint32_t>(place - list.data());
        const uint32_t order = index + (trails ? static_cast<uint32_t>(leading_.size()) : 0u);
        filled_.emplace_back(c, ChildRect(order));
        built[index] = std::move(control);
        place->group |= kBuilt;
        const POINT shift = GroupShift ? GroupShift(building_) : POINT{0, 0};
        if (shift.x != 0 || shift.y != 0) OffsetRect(&c->design_, shift.x, shift.y);
        if (dpi_ != 96 || shift.x != 0 || shift.y != 0) c->ApplyScaledDesign();
        c->ParentChanged();
        c->Invalidate();
        if (access_) access_->Built(*c, order);
        return;
    }
    // Keeps each list's groups ascending.
    TChild e;
    e.group = (list.empty() ? 0 : list.back().group & kGroup) | kBuilt;
    built[static_cast<uint32_t>(list.size())] = std::move(control);
    list.push_back(e);
    bands_.MarkDirty();
    ++layoutVersion_;
    // Its bounds so far were at 96 pixels per inch.
    if (dpi_ != 96) c->ApplyScaledDesign();
    c->ParentChanged();
    c->Invalidate();
}

void TForm::ChildBoundsChanged(bool moved, bool vertical) {
    // A control being built is compared with its record once its group is done.
    if (building_ != ~0u) return;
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
    for (auto [list, built] : {std::pair{&leading_, &builtLeading_}, std::pair{&trailing_, &builtTrailing_}}) {
        auto it = std::find_if(built->begin(), built->end(), [&](const auto& b) { return b.second.get() == control; });
        if (it == built->end()) continue;
        it->second.release();
        list->erase(list->begin() + it->first);
        // The places after it move up one.
        for (it = built->erase(it); it != built->end();) {
            auto node = built->extract(it++);
            --node.key();
            built->insert(std::move(node));
        }
        break;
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
            const RECT r = ChildRect(i);
            return TBandExtent{r.top, static_cast<long long>(r.bottom) - r.top};
        });
    bands_.Candidates(top, bottom, out);
}

TControl* TForm::ControlAt(int contentX, int contentY) const {
    std::vector<uint32_t> hits;
    Candidates(contentY, static_cast<long long>(contentY) + 1, hits);
    for (auto it = hits.rbegin(); it != hits.rend(); ++it) {
        // A record covers its control: one that holds the point is built and looked at again.
        if (!Meets(*it, contentY, static_cast<long long>(contentY) + 1, contentX, contentX + 1)) continue;
        TControl* c = At(*it);
        if (c && contentX >= c->left_ && contentX < c->left_ + c->width_ && contentY >= c->top_ &&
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
        if (!Meets(i, top, bottom, 0, clientW_)) continue;
        TControl* c = At(i);
        if (c && Meets(i, top, bottom, 0, clientW_)) out.push_back(c);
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
    if (OnFocusChanged) OnFocusChanged(control);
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

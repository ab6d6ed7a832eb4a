/*
 * Keeps a form's children as small records in two lists, leading and trailing, and has the owner
 * turn them into controls a group at a time, on demand. A child's order counts through the leading
 * list and on into the trailing one, while the maps of built controls are keyed by the index
 * within their own list. At, ControlAt and ControlsIn reach BuildGroup, whose owner callback hands
 * each new control to Adopt. Geometry comes from the record until the control exists, and from the
 * control afterwards.
 */
#include "platform/form/children.h"

#include <algorithm>
#include <cstdint>

namespace platform {

namespace {

int16_t Saturated(long long v) { return static_cast<int16_t>(std::clamp<long long>(v, 0, INT16_MAX)); }

}  // namespace

// Groups must arrive in ascending order within each list: nothing sorts them here, and the later
// lookups by group are binary searches.
void TChildren::Reserve(uint32_t group, const TChildRect& design, bool trailing, bool focusable) {
    auto& list = trailing ? trailing_ : leading_;
    TChild e;
    e.top = design.top;
    const auto height = static_cast<int32_t>(std::clamp<long long>(static_cast<long long>(design.bottom) - design.top,
                                                                   INT32_MIN, INT32_MAX));
    const int16_t left = Saturated(design.left);
    // Horizontal values are held in 16 bits: a design from 30000 to 70000 gets left 30000 and
    // width 32767, so its record ends at 62767.
    int16_t width = design.left > INT16_MAX ? INT16_MAX : Saturated(static_cast<long long>(design.right) - design.left);
    if (left + width < std::min<long long>(design.right, INT16_MAX)) width = INT16_MAX;
    e.shape = ShapeOf(left, width, height);
    e.group = (group & kMaxGroup) | (focusable ? kFocusable : 0);
    list.push_back(e);
    Changed();
}

uint32_t TChildren::ShapeOf(int16_t left, int16_t width, int32_t height) {
    // Left takes the top 16 bits, width the next 16 and height the low 32: 8, 100 and 20 give
    // 0x0008006400000014. The unsigned casts keep a negative height from spreading its sign over
    // the other two.
    const uint64_t key = uint64_t{static_cast<uint16_t>(left)} << 48 | uint64_t{static_cast<uint16_t>(width)} << 32 |
                         static_cast<uint32_t>(height);
    const auto [it, added] = shapeIndex_.try_emplace(key, static_cast<uint32_t>(shapes_.size()));
    if (added) shapes_.push_back(TShape{height, left, width});
    return it->second;
}

// Both arguments count records still to come, on top of those already held.
void TChildren::Expect(size_t leading, size_t trailing) {
    leading_.reserve(leading_.size() + leading);
    trailing_.reserve(trailing_.size() + trailing);
}

void TChildren::Trim() {
    leading_.shrink_to_fit();
    trailing_.shrink_to_fit();
}

// The first unbuilt place of the group, so places fill in the order they were reserved; nullptr
// once all are built. The pointer is into the vector and lasts only until the list grows or
// shrinks.
TChildren::TChild* TChildren::ReservedPlace(std::pmr::vector<TChild>& list, uint32_t group) {
    auto it = std::lower_bound(list.begin(), list.end(), group,
                               [](const TChild& e, uint32_t g) { return (e.group & kMaxGroup) < g; });
    for (; it != list.end() && (it->group & kMaxGroup) == group; ++it)
        if (!(it->group & kBuilt)) return &*it;
    return nullptr;
}

TChildRect TChildren::RecordRect(const TChild& e) const {
    // Edges scaled one by one, as a control scales its design.
    const auto s = [this](long long v) { return owner_.ScaleDesign(static_cast<int>(std::clamp<long long>(v, INT32_MIN, INT32_MAX))); };
    // The far edges are summed in 64 bits and clamped before scaling: top 2147483000 with height
    // 1000 becomes INT32_MAX instead of overflowing.
    const TShape& shape = shapes_[e.shape];
    return {s(shape.left), s(e.top), s(static_cast<long long>(shape.left) + shape.width),
            s(static_cast<long long>(e.top) + shape.height)};
}

TControl* TChildren::BuiltAt(uint32_t order) const {
    if (!(Entry(order).group & kBuilt)) return nullptr;
    const bool leads = order < leading_.size();
    const TBuilt& built = leads ? builtLeading_ : builtTrailing_;
    // With three leading children, order 4 is looked up as index 1 of the trailing map.
    const auto it = built.find(leads ? order : order - static_cast<uint32_t>(leading_.size()));
    return it == built.end() ? nullptr : it->second;
}

// Returns nullptr when the owner built nothing for this place, or when it is unbuilt and another
// group is being built, as BuildGroup does not nest.
TControl* TChildren::At(uint32_t order) {
    const TChild& e = Entry(order);
    if (!(e.group & kBuilt)) BuildGroup(e.group & kMaxGroup);
    return BuiltAt(order);
}

void TChildren::BuildGroup(uint32_t group) {
    if (building_ != kNone) return;
    if (!ReservedPlace(leading_, group) && !ReservedPlace(trailing_, group)) return;
    building_ = group;
    filled_.clear();
    // Resets building_ even if the owner's callback throws; otherwise every later build would be
    // refused.
    struct Done {
        uint32_t& building;
        ~Done() { building = kNone; }
    } done{building_};
    owner_.BuildChildren(group);
    building_ = kNone;
    // A control that left its record's rows, or moved, changes the index and the visual order,
    // and may reach what was drawn without it.
    std::vector<std::pair<TControl*, TChildRect>> filled;
    filled.swap(filled_);
    for (const auto& [c, r] : filled) {
        const TChildRect b = owner_.BoundsOf(*c);
        // Shrinking is allowed, moving or growing is not: for a record of 10,20 to 110,40 a
        // control ending at 90,40 passes, one ending at 110,41 is reported.
        if (b.top == r.top && b.left == r.left && b.bottom <= r.bottom && b.right <= r.right) continue;
        Changed();
        owner_.LeftItsRecord(*c);
    }
}

// The result is the child's order and whether it filled a reserved place. Filling one leaves all
// orders as they were; appending to the leading list raises every trailing order by one.
std::pair<uint32_t, bool> TChildren::Adopt(TControl* control, bool trailing) {
    auto& list = trailing ? trailing_ : leading_;
    TBuilt& built = trailing ? builtTrailing_ : builtLeading_;
    const uint32_t first = trailing ? static_cast<uint32_t>(leading_.size()) : 0u;
    if (TChild* place = building_ != kNone ? ReservedPlace(list, building_) : nullptr) {
        const auto index = static_cast<uint32_t>(place - list.data());
        filled_.emplace_back(control, RecordRect(*place));
        built[index] = control;
        place->group |= kBuilt;
        return {first + index, true};
    }
    // Keeps each list's groups ascending.
    TChild e;
    // The adopted mark keeps DropGroup, GroupsBuiltOutside and BuiltOfGroup away from this entry:
    // it has no reserved design from which the control could be built again.
    e.group = (list.empty() ? 0 : list.back().group & kMaxGroup) | kBuilt | kAdopted;
    const auto index = static_cast<uint32_t>(list.size());
    built[index] = control;
    list.push_back(e);
    Changed();
    return {first + index, false};
}

// Takes out the record along with the control, so the place cannot be built again. The control
// itself is not deleted.
bool TChildren::Forget(const TControl* control) {
    for (auto [list, built] : {std::pair{&leading_, &builtLeading_}, std::pair{&trailing_, &builtTrailing_}}) {
        auto it = std::find_if(built->begin(), built->end(), [&](const auto& b) { return b.second == control; });
        if (it == built->end()) continue;
        list->erase(list->begin() + it->first);
        // The places after it move up one.
        for (it = built->erase(it); it != built->end();) {
            // The iterator steps on before its node is taken out. Going upwards, each lowered key
            // is already free: after index 2 is removed, 5 and 6 become 4 and 5.
            auto node = built->extract(it++);
            --node.key();
            built->insert(std::move(node));
        }
        // A control that leaves during its own group's build must not be asked for its bounds when
        // BuildGroup compares afterwards.
        std::erase_if(filled_, [&](const auto& f) { return f.first == control; });
        Changed();
        return true;
    }
    return false;
}

// Appends the controls to `dropped` without clearing it or deleting them; the caller has to deal
// with them. The records stay, so orders hold and At can build the group again.
void TChildren::DropGroup(uint32_t group, std::vector<TControl*>& dropped) {
    for (auto [list, built] : {std::pair{&leading_, &builtLeading_}, std::pair{&trailing_, &builtTrailing_}}) {
        auto it = std::lower_bound(list->begin(), list->end(), group & kMaxGroup,
                                   [](const TChild& e, uint32_t g) { return (e.group & kMaxGroup) < g; });
        for (; it != list->end() && (it->group & kMaxGroup) == (group & kMaxGroup); ++it) {
            if (!(it->group & kBuilt) || (it->group & kAdopted)) continue;
            const auto node = built->find(static_cast<uint32_t>(it - list->begin()));
            if (node == built->end()) continue;
            dropped.push_back(node->second);
            built->erase(node);
            it->group &= ~kBuilt;
            // The record still holds the design bounds the place was reserved with.
            Changed();
        }
    }
}

void TChildren::GroupsBuiltOutside(long long top, long long bottom, std::vector<uint32_t>& out) const {
    out.clear();
    std::vector<uint32_t> meeting;
    for (auto [list, built] : {std::pair{&leading_, &builtLeading_}, std::pair{&trailing_, &builtTrailing_}})
        for (const auto& [place, control] : *built) {
            const uint32_t flags = (*list)[place].group;
            if (flags & kAdopted) continue;
            const TChildRect r = owner_.BoundsOf(*control);
            // A control without height counts as one row, as it does in the band index.
            const bool meets = r.top < bottom && std::max(r.bottom, r.top + 1) > top;
            (meets ? meeting : out).push_back(flags & kMaxGroup);
        }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    std::sort(meeting.begin(), meeting.end());
    // One control in range keeps its whole group out of the result: with rows 100 to 199 asked
    // for, a group with controls at 0 to 20 and 90 to 110 is in both lists and is removed.
    std::erase_if(out, [&](uint32_t g) { return std::binary_search(meeting.begin(), meeting.end(), g); });
}

void TChildren::BuiltOfGroup(uint32_t group, std::vector<TControl*>& out) const {
    out.clear();
    for (auto [list, built] : {std::pair{&leading_, &builtLeading_}, std::pair{&trailing_, &builtTrailing_}}) {
        auto it = std::lower_bound(list->begin(), list->end(), group & kMaxGroup,
                                   [](const TChild& e, uint32_t g) { return (e.group & kMaxGroup) < g; });
        for (; it != list->end() && (it->group & kMaxGroup) == (group & kMaxGroup); ++it) {
            if ((it->group & (kBuilt | kAdopted)) != kBuilt) continue;
            const auto node = built->find(static_cast<uint32_t>(it - list->begin()));
            if (node != built->end()) out.push_back(node->second);
        }
    }
}

TChildRect TChildren::RectAt(uint32_t order) const {
    if (const TControl* c = BuiltAt(order)) return owner_.BoundsOf(*c);
    return RecordRect(Entry(order));
}

// Edges are half-open, so an item whose bottom is 30 does not meet a range starting at 30. Empty
// rectangles never meet, though the band index may offer them as candidates.
bool TChildren::Meets(uint32_t order, long long top, long long bottom, int left, int right) const {
    const TChildRect r = RectAt(order);
    return r.right > r.left && r.bottom > r.top && r.left < right && r.right > left && r.top < bottom &&
           r.bottom > top;
}

void TChildren::Candidates(long long top, long long bottom, std::vector<uint32_t>& out) {
    // RectAt builds nothing, so refreshing the index leaves unbuilt children unbuilt.
    if (bands_.Dirty())
        bands_.Rebuild(Count(), [this](uint32_t i) {
            const TChildRect r = RectAt(i);
            return TBandExtent{r.top, static_cast<long long>(r.bottom) - r.top};
        });
    bands_.Candidates(top, bottom, out);
}

TControl* TChildren::ControlAt(int x, int y) {
    std::vector<uint32_t> hits;
    Candidates(y, static_cast<long long>(y) + 1, hits);
    // Backwards, because the child painted last lies on top.
    for (auto it = hits.rbegin(); it != hits.rend(); ++it) {
        // A record covers its control: one that holds the point is built and looked at again.
        if (!Meets(*it, y, static_cast<long long>(y) + 1, x, x + 1)) continue;
        TControl* c = At(*it);
        if (!c) continue;
        const TChildRect b = owner_.BoundsOf(*c);
        if (x >= b.left && x < b.right && y >= b.top && y < b.bottom) return c;
    }
    return nullptr;
}

void TChildren::ControlsIn(long long top, long long bottom, int width, std::vector<TControl*>& out) {
    out.clear();
    std::vector<uint32_t> hits;
    Candidates(top, bottom, hits);
    for (uint32_t i : hits) {
        if (!Meets(i, top, bottom, 0, width)) continue;
        TControl* c = At(i);
        // Tested again because At may just have built the control, and its real bounds can be
        // smaller than the record's.
        if (c && Meets(i, top, bottom, 0, width)) out.push_back(c);
    }
}

void TChildren::BoundsChanged(bool moved, bool vertical) {
    // A control being built is compared with its record once its group is done.
    if (building_ != kNone) return;
    // A move outdates the visual order, a vertical change the band index; a purely sideways move
    // leaves the bands valid.
    if (moved) ++layoutVersion_;
    if (vertical) bands_.MarkDirty();
}

void TChildren::Clear() {
    TBuilt leading, trailing;
    // The maps are emptied before any control is deleted, so a Forget called from a deletion finds
    // nothing and cannot alter the map being walked.
    leading.swap(builtLeading_);
    trailing.swap(builtTrailing_);
    leading_.clear();
    trailing_.clear();
    // Shape 0 stays but is not in the index, so the next reserved shape gets number 1.
    shapes_.resize(1);
    shapeIndex_.clear();
    filled_.clear();
    Changed();
    for (auto* built : {&leading, &trailing})
        for (auto& [place, control] : *built) owner_.DeleteChild(control);
}

}  // namespace platform

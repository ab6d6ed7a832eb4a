// A form's children in child order: a small record per place, the controls built of them, the
// groups a reserved child is built with, and the band index that finds what meets some rows.
// Knows no window and no control's insides: what it needs of a control it asks its owner.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory_resource>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/form/band_index.h"
#include "platform/form/child_owner.h"

namespace platform {

class TChildren {
public:
    static constexpr uint32_t kNone = ~0u;
    static constexpr uint32_t kMaxGroup = 0x1FFFFFFFu;

    // The places and their index are taken from `memory`, which outlives the children: a form's
    // own heap gives them back to the system with the form.
    explicit TChildren(TChildOwner& owner, std::pmr::memory_resource* memory = std::pmr::get_default_resource())
        : owner_(owner), leading_(memory), trailing_(memory), shapes_(1, TShape{}, memory), shapeIndex_(memory),
          bands_(memory) {}
    // Deletes every control built.
    ~TChildren() { Clear(); }
    TChildren(const TChildren&) = delete;
    TChildren& operator=(const TChildren&) = delete;

    // The leading ones in the order they became children, then the trailing ones in theirs.
    uint32_t Count() const { return static_cast<uint32_t>(leading_.size() + trailing_.size()); }

    // A place that holds its design bounds until it is first needed. Groups (at most kMaxGroup)
    // come in ascending order in each list; a group's children all at once.
    void Reserve(uint32_t group, const TChildRect& design, bool trailing, bool focusable);
    // Room for about this many more places in each list; a list that outgrows it still grows.
    void Expect(size_t leading, size_t trailing);
    // Gives back what the lists grew into beyond their places.
    void Trim();

    // A control joins (the children own it from now on): in the next place reserved for the
    // group being built, or else after the last place of its list. Returns its order, and whether
    // it filled a reserved place.
    std::pair<uint32_t, bool> Adopt(TControl* control, bool trailing);
    // A control left by itself (deleted elsewhere): its place goes, those after it move up.
    // False where it was no child.
    bool Forget(const TControl* control);

    // The control at a place, null while only reserved. Builds nothing.
    TControl* BuiltAt(uint32_t order) const;
    // The control at a place, its group built first where it is only reserved (null where the
    // owner built nothing for it).
    TControl* At(uint32_t order);
    // Builds the children reserved with `group`, where one is still only reserved; one group at a
    // time (asked inside another build, nothing happens).
    void BuildGroup(uint32_t group);
    // The group being built, kNone outside a build.
    uint32_t Building() const { return building_; }
    // A reserved place's record: its group and whether it takes the focus once built.
    uint32_t GroupAt(uint32_t order) const { return Entry(order).group & kMaxGroup; }
    bool Focusable(uint32_t order) const { return (Entry(order).group & kFocusable) != 0; }

    // Every built control of `group` back to its record, as before it was first built: the
    // controls are handed out, no longer the children's (the caller deletes them). A control that
    // took no reserved place has no record to go back to and stays.
    void DropGroup(uint32_t group, std::vector<TControl*>& dropped);

    // The groups with a control built of a record, none of whose built controls meets rows
    // top..bottom-1: what may go back to records. Ascending, each once; builds nothing.
    void GroupsBuiltOutside(long long top, long long bottom, std::vector<uint32_t>& out) const;
    // The controls built of the group's records, in child order; builds nothing.
    void BuiltOfGroup(uint32_t group, std::vector<TControl*>& out) const;

    // The place's rectangle: its control's once built, its record's before (which covers it).
    TChildRect RectAt(uint32_t order) const;
    bool Meets(uint32_t order, long long top, long long bottom, int left, int right) const;
    // The places that may meet rows top..bottom-1, ascending: every one that meets them, perhaps
    // a few more. Builds nothing.
    void Candidates(long long top, long long bottom, std::vector<uint32_t>& out);
    // The topmost built control holding the point, building what meets it.
    TControl* ControlAt(int x, int y);
    // The controls meeting rows top..bottom-1 and columns 0..width-1, built, in child order.
    void ControlsIn(long long top, long long bottom, int width, std::vector<TControl*>& out);

    // Every control built so far, in child order; builds nothing.
    template <class F>
    void ForEachBuilt(F&& f) const {
        for (const auto* built : {&builtLeading_, &builtTrailing_})
            for (const auto& [place, control] : *built) f(*control);
    }
    size_t BuiltCount() const { return builtLeading_.size() + builtTrailing_.size(); }

    // Counts changes of the places or their bounds, for the accessible visual order.
    uint64_t LayoutVersion() const { return layoutVersion_; }
    // A built control moved (a new version) or changed its vertical extent (the index is rebuilt).
    void BoundsChanged(bool moved, bool vertical);
    // Everything may have moved (a new scale).
    void AllMoved() { Changed(); }

    // Every place's record moved by by(group) = {dx, dy} in design pixels, and every built
    // control handed to moved(control, dx, dy) where it moves; one change of the layout.
    template <class By, class Moved>
    void MoveGroups(By&& by, Moved&& moved) {
        for (auto [list, built] : {std::pair{&leading_, &builtLeading_}, std::pair{&trailing_, &builtTrailing_}}) {
            // A group's places move alike: the shape a move gives is looked up once per run of them.
            uint32_t from = kNone, to = kNone;
            int lastDx = 0;
            for (TChild& e : *list) {
                const auto [dx, dy] = by(e.group & kMaxGroup);
                e.top += dy;
                if (dx == 0) continue;
                if (e.shape != from || dx != lastDx) {
                    from = e.shape;
                    lastDx = dx;
                    const TShape was = shapes_[from];
                    to = ShapeOf(static_cast<int16_t>(std::clamp<int>(was.left + dx, 0, INT16_MAX)), was.width, was.height);
                }
                e.shape = to;
            }
            for (const auto& [place, control] : *built) {
                const auto [dx, dy] = by((*list)[place].group & kMaxGroup);
                if (dx != 0 || dy != 0) moved(*control, dx, dy);
            }
        }
        Changed();
    }

    // Deletes every control and forgets every place.
    void Clear();

private:
    // Twelve bytes: a form may hold 131,072 of them. Places laid out by rule share a handful of
    // sizes and left edges: each keeps its top and the index of its shape in shapes_.
    struct TChild {
        int32_t top = 0;     // design bounds, with its shape's
        uint32_t shape = 0;  // into shapes_
        uint32_t group = 0;  // ascending in each list; the flags beside it
    };
    static_assert(sizeof(TChild) == 12);
    struct TShape {
        int32_t height = 0;           // design bounds; a width past 16 bits
        int16_t left = 0, width = 0;  // is saturated, so that the record covers the control
    };
    // The index of that shape, added where it is new.
    uint32_t ShapeOf(int16_t left, int16_t width, int32_t height);
    static constexpr uint32_t kFocusable = 0x80000000u, kBuilt = 0x40000000u, kAdopted = 0x20000000u;
    using TBuilt = std::map<uint32_t, TControl*>;  // by place in its list

    TChild& Entry(uint32_t order) { return order < leading_.size() ? leading_[order] : trailing_[order - leading_.size()]; }
    const TChild& Entry(uint32_t order) const { return const_cast<TChildren*>(this)->Entry(order); }
    TChild* ReservedPlace(std::pmr::vector<TChild>& list, uint32_t group);
    TChildRect RecordRect(const TChild& e) const;
    void Changed() {
        bands_.MarkDirty();
        ++layoutVersion_;
    }

    TChildOwner& owner_;
    // By OrderedAfterWindowless: false leads, true trails.
    std::pmr::vector<TChild> leading_, trailing_;
    // Every shape a place has had (the first: none, for adopted places), and each one's index.
    std::pmr::vector<TShape> shapes_;
    std::pmr::unordered_map<uint64_t, uint32_t> shapeIndex_;
    // The controls built of each list, about a screenful until something walks them all.
    TBuilt builtLeading_, builtTrailing_;
    // While a group is built: the group, and the places it filled with their records' rectangles.
    uint32_t building_ = kNone;
    std::vector<std::pair<TControl*, TChildRect>> filled_;
    TBandIndex bands_;
    uint64_t layoutVersion_ = 0;
};

}  // namespace platform

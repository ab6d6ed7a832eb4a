// A form's children without a form: controls that are only rectangles, an owner that builds a
// group's places as they were reserved, and a plain model of the places in child order that every
// answer of TChildren is checked against. For the unit's tests and its fuzz round.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/form/children.h"

namespace platform {

// The store never looks inside a control; this one is its bounds.
class TControl {
public:
    TChildRect bounds;
};

}  // namespace platform

namespace children_model {

using platform::TChildRect;
using platform::TChildren;
using platform::TControl;

struct TPlace {
    uint32_t group = 0;
    bool trailing = false;
    TChildRect design;     // as reserved (or as adopted, for a control that took no reserved place)
    TChildRect built;      // the bounds its control has once built: within the design
    TControl* control = nullptr;
    bool adopted = false;  // took no reserved place
};

inline bool Contains(const TChildRect& r, int x, int y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// The model: each list in its order; child order is the leading list, then the trailing one.
class TModel final : public platform::TChildOwner {
public:
    std::vector<TPlace> leading, trailing;
    int built = 0, deleted = 0, leftRecord = 0;
    // Each new control of a build is this much narrower than its record (0: the record's size),
    // or moved down by moveDown rows (leaving its record).
    int shrink = 0, moveDown = 0;
    // A group whose build is asked for while another is built (kNone: none).
    uint32_t askInside = TChildren::kNone;
    TChildren* children = nullptr;

    uint32_t Count() const { return static_cast<uint32_t>(leading.size() + trailing.size()); }
    TPlace& At(uint32_t order) { return order < leading.size() ? leading[order] : trailing[order - leading.size()]; }

    TChildRect BoundsOf(const TControl& c) const override { return c.bounds; }
    int ScaleDesign(int v) const override { return v; }
    void BuildChildren(uint32_t group) override {
        if (askInside != TChildren::kNone) children->BuildGroup(askInside);
        // As a component builds: its places in the order reserved, leading and trailing each.
        for (auto* list : {&leading, &trailing})
            for (TPlace& p : *list)
                if (p.group == group && !p.control) {
                    auto* c = new TControl{p.built};
                    p.control = c;
                    ++built;
                    children->Adopt(c, p.trailing);
                }
    }
    void LeftItsRecord(TControl&) override { ++leftRecord; }
    void DeleteChild(TControl* c) override {
        ++deleted;
        delete c;
    }

    void Reserve(uint32_t group, const TChildRect& design, bool trailing, bool focusable) {
        TPlace p{group, trailing, design, design, nullptr};
        p.built.right = std::max(p.built.left, p.built.right - shrink);
        p.built.top += moveDown;
        p.built.bottom += moveDown;
        (trailing ? this->trailing : leading).push_back(p);
        children->Reserve(group, design, trailing, focusable);
    }

    // A control adopted outside any build: after the last place of its list, in its last group.
    void Append(const TChildRect& bounds, bool trailing) {
        auto& list = trailing ? this->trailing : leading;
        auto* c = new TControl{bounds};
        list.push_back({list.empty() ? 0 : list.back().group, trailing, bounds, bounds, c, true});
        children->Adopt(c, trailing);
    }

    // The control at `order` leaves by itself (deleted by its owner).
    void Forget(uint32_t order) {
        TPlace& p = At(order);
        TControl* c = p.control;
        const bool trails = order >= leading.size();
        auto& list = trails ? trailing : leading;
        list.erase(list.begin() + (order - (trails ? leading.size() : 0)));
        children->Forget(c);
        delete c;
    }

    // Returns the number dropped.
    size_t Drop(uint32_t group) {
        std::vector<TControl*> dropped;
        children->DropGroup(group, dropped);
        for (TControl* c : dropped) {
            for (auto* list : {&leading, &trailing})
                for (TPlace& p : *list)
                    if (p.control == c) {
                        if (p.adopted) std::abort();  // it had no record to go back to
                        p.control = nullptr;
                    }
            delete c;
        }
        return dropped.size();
    }

    // Where a place's control is or will be once built.
    TChildRect Eventual(uint32_t order) {
        const TPlace& p = At(order);
        return p.control ? p.control->bounds : p.built;
    }
    static bool Meets(const TChildRect& r, long long top, long long bottom, int left, int right) {
        return r.right > r.left && r.bottom > r.top && r.left < right && r.right > left && r.top < bottom &&
               r.bottom > top;
    }
    // The topmost place whose control holds the point, or -1.
    long long OrderAt(int x, int y) {
        for (uint32_t o = Count(); o-- > 0;)
            if (Meets(Eventual(o), y, y + 1LL, x, x + 1)) return o;
        return -1;
    }
    // The places whose controls meet the rows and columns, in child order.
    std::vector<uint32_t> OrdersIn(long long top, long long bottom, int width) {
        std::vector<uint32_t> out;
        for (uint32_t o = 0; o < Count(); ++o)
            if (Meets(Eventual(o), top, bottom, 0, width)) out.push_back(o);
        return out;
    }

    // Every answer of the store against the model; empty when they agree.
    std::string Mismatch() const {
        const TChildren& c = *children;
        if (c.Count() != Count()) return "count";
        for (uint32_t o = 0; o < Count(); ++o) {
            const TPlace& p = const_cast<TModel*>(this)->At(o);
            if (c.BuiltAt(o) != p.control) return "built control at " + std::to_string(o);
            if (c.GroupAt(o) != p.group) return "group at " + std::to_string(o);
            const TChildRect r = c.RectAt(o);
            const TChildRect& want = p.control ? p.control->bounds : p.design;
            if (!p.control && (r.left > want.left || r.top != want.top || r.bottom != want.bottom))
                return "record rect at " + std::to_string(o);
            if (p.control && (r.left != want.left || r.right != want.right || r.top != want.top))
                return "control rect at " + std::to_string(o);
        }
        size_t builtCount = 0;
        for (const auto* list : {&leading, &trailing})
            for (const TPlace& p : *list) builtCount += p.control != nullptr;
        if (c.BuiltCount() != builtCount) return "built count";
        std::vector<const TControl*> walked;
        c.ForEachBuilt([&](TControl& ctl) { walked.push_back(&ctl); });
        std::vector<const TControl*> want;
        for (uint32_t o = 0; o < Count(); ++o)
            if (const TControl* ctl = const_cast<TModel*>(this)->At(o).control) want.push_back(ctl);
        if (walked != want) return "built order";
        return {};
    }
};

}  // namespace children_model

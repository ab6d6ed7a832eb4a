/*
 * Keeps, per control, the extremes of a whole run and a ring of its recent samples. A hash table
 * leads from a control to its entry, and the entry to a track that owns the ring; the entry and
 * its extremes outlive the ring. BeginPass sets the time and pass number that the Record calls
 * after it stamp on their samples, and frees rings not read for a while. Ordinary tracks hang in a
 * list from least to most recently read; long ones stay off it and so do not expire.
 */
#include "run/history/history.h"

#include <algorithm>
#include <cmath>

namespace varnodelt {

namespace {

// Rounds to the nearest millisecond, so 0.0166 s gives 17, and stops at UINT32_MAX, because
// converting a larger double would be undefined.
uint32_t Milliseconds(double seconds) {
    if (!(seconds > 0)) return 0;  // NaN too
    const double ms = std::round(seconds * 1000);
    return ms >= 4294967295.0 ? UINT32_MAX : static_cast<uint32_t>(ms);
}

}  // namespace

THistory::THistory(std::pmr::memory_resource* memory)
    : memory_(memory), tracks_(TCounted<TTrack>(&bytes_, memory)) {}

THistory::~THistory() { Start(); }

// The rings go first, because Release still needs the tracks and the table to find each owner. The
// choice of long controls in long_ survives into the next run.
void THistory::Start() {
    for (uint32_t i = 0; i < tracks_.size(); ++i)
        if (tracks_[i].Ring != nullptr) Release(i);
    // Given back, not cleared: a cleared table would keep the old run's room.
    if (table_ != nullptr) TCounted<TEntry>(&bytes_, memory_).deallocate(table_, capacity_);
    table_ = nullptr;
    capacity_ = used_ = 0;
    TTracks fresh{TCounted<TTrack>(&bytes_, memory_)};
    tracks_.swap(fresh);
    freeTrack_ = oldest_ = newest_ = kNone;
    pass_ = 0;
    nowMs_ = 0;
}

// Linear probing from a multiplicative hash; the mask needs a power-of-two capacity. The loop ends
// because the table always has a vacant entry, and a probe chain never breaks because entries are
// not removed one by one.
THistory::TEntry* THistory::Find(uint32_t control) const {
    if (capacity_ == 0) return nullptr;
    for (uint32_t i = (control * 0x9E3779B1u) & (capacity_ - 1);; i = (i + 1) & (capacity_ - 1)) {
        TEntry& e = table_[i];
        if (e.Ring == kVacant) return nullptr;
        if (e.Control == control) return &e;
    }
}

// The reference holds until the next insertion that grows the table. With capacity 4, three
// entries fit; the fourth gives 16 > 12 and doubles it first.
THistory::TEntry& THistory::Insert(uint32_t control, bool& added) {
    added = false;
    if (TEntry* e = Find(control)) return *e;
    // At most three quarters full, so that a look stays a probe or two.
    if (4 * (static_cast<uint64_t>(used_) + 1) > 3 * static_cast<uint64_t>(capacity_)) GrowTable();
    // Computed only after a possible growth, since the mask depends on the capacity.
    uint32_t i = (control * 0x9E3779B1u) & (capacity_ - 1);
    while (table_[i].Ring != kVacant) i = (i + 1) & (capacity_ - 1);
    added = true;
    ++used_;
    table_[i] = TEntry{control, kNoRing, TExtremes{}};
    return table_[i];
}

void THistory::GrowTable() {
    TCounted<TEntry> alloc(&bytes_, memory_);
    const uint32_t capacity = capacity_ == 0 ? 4 : capacity_ * 2;
    // Allocated before the old table is touched: if this throws, the history is still whole.
    TEntry* table = alloc.allocate(capacity);
    std::uninitialized_fill_n(table, capacity, TEntry{});
    for (uint32_t k = 0; k < capacity_; ++k) {
        const TEntry& e = table_[k];
        if (e.Ring == kVacant) continue;
        uint32_t i = (e.Control * 0x9E3779B1u) & (capacity - 1);
        while (table[i].Ring != kVacant) i = (i + 1) & (capacity - 1);
        table[i] = e;
    }
    if (table_ != nullptr) alloc.deallocate(table_, capacity_);
    table_ = table;
    capacity_ = capacity;
}

// Reuses a freed slot before adding one. Free slots are chained through Older, so the chain's next
// link is read before the slot is reset. Adding a slot may move tracks_, which is why callers hold
// an index across this call and not a reference.
uint32_t THistory::NewTrack(uint32_t control) {
    uint32_t i = freeTrack_;
    if (i != kNone) {
        freeTrack_ = tracks_[i].Older;
        tracks_[i] = TTrack{};
    } else {
        i = static_cast<uint32_t>(tracks_.size());
        tracks_.emplace_back();
    }
    tracks_[i].Control = control;
    tracks_[i].Long = IsLong(control);
    return i;
}

void THistory::BeginPass(double seconds) {
    ++pass_;
    // Time never runs backwards here, even if the caller's does; the bisection in Last relies on
    // samples in time order.
    nowMs_ = std::max(nowMs_, Milliseconds(seconds));
    DropExpiredRings();
}

void THistory::Record(uint32_t control, double value) {
    bool added = false;
    TEntry* entry = &Insert(control, added);
    TExtremes& e = entry->Extremes;
    if (added) e.SinceMs = nowMs_;
    ++e.Reads;
    // A NaN stays out of the extremes but still counts as a read and enters the ring. A NaN Min or
    // Max means no number has come yet, so the first one sets both.
    if (!std::isnan(value)) {
        if (std::isnan(e.Min) || value < e.Min) e.Min = value;
        if (std::isnan(e.Max) || value > e.Max) e.Max = value;
    }
    if (entry->Ring == kNoRing) entry->Ring = NewTrack(control);
    const uint32_t track = entry->Ring;
    Push(tracks_[track], value);
    // Listed only after Push, so that a track in the list has at least one sample;
    // DropExpiredRings reads the last one unchecked.
    MakeNewest(track);
}

const TExtremes* THistory::Extremes(uint32_t control) const {
    const TEntry* e = Find(control);
    return e == nullptr ? nullptr : &e->Extremes;
}

THistoryWindow THistory::Last(uint32_t control, double seconds) const {
    const TEntry* e = Find(control);
    if (e == nullptr || e->Ring == kNoRing || tracks_[e->Ring].Count == 0) return THistoryWindow({}, {}, pass_);
    const TTrack& t = tracks_[e->Ring];
    const uint32_t span = Milliseconds(seconds);
    // Held at 0, as the unsigned difference would wrap early in a run.
    const uint32_t from = nowMs_ > span ? nowMs_ - span : 0;
    // Samples are in time order: the first one inside the window by bisection.
    uint32_t lo = 0, hi = t.Count;
    while (lo < hi) {
        const uint32_t mid = lo + (hi - lo) / 2;
        if (At(t, mid).Ms < from)
            lo = mid + 1;
        else
            hi = mid;
    }
    // A ring that wraps yields two pieces. With Size 8, Head 6, Count 5 and lo 1, the window
    // starts at slot 7: one sample there, then three from slot 0. Both pieces lie in the ring's
    // own storage, which a later Record may overwrite or replace.
    const uint32_t first = (t.Head + lo) % t.Size;
    const uint32_t n = t.Count - lo;
    const uint32_t olderCount = std::min(n, t.Size - first);
    return THistoryWindow({t.Ring + first, olderCount}, {t.Ring, n - olderCount}, pass_);
}

THistorySample& THistory::At(const TTrack& t, uint32_t i) const { return t.Ring[(t.Head + i) % t.Size]; }

// One sample per pass: a second value in the same pass replaces the first, though Record has
// counted both in the extremes. A full ring grows up to its limit and then loses its oldest
// sample. A new track, with Count and Size both 0, counts as full and gets its first ring this
// way.
void THistory::Push(TTrack& t, double value) {
    if (t.Count > 0) {
        THistorySample& last = At(t, t.Count - 1);
        if (last.Pass == pass_) {
            last.Value = value;
            return;
        }
    }
    // A minute is all a ring keeps, half an hour a plotted one, whatever the passes' pace.
    const uint32_t kept = t.Long ? kLongKeptMs : kKeptMs;
    while (t.Count > 0 && At(t, 0).Ms + kept < nowMs_) {
        t.Head = (t.Head + 1) % t.Size;
        --t.Count;
    }
    if (t.Count == t.Size) {
        if (t.Size < (t.Long ? kLongRingSize : kRingSize)) {
            Grow(t);
        } else {
            t.Head = (t.Head + 1) % t.Size;
            --t.Count;
        }
    }
    At(t, t.Count) = THistorySample{value, pass_, nowMs_};
    ++t.Count;
}

void THistory::Grow(TTrack& t) {
    // By halves, not doubles: a control that passes through the view holds little spare room.
    const uint32_t most = t.Long ? kLongRingSize : kRingSize;
    // For example 16 becomes 24, then 36, unless `most` is lower.
    const uint32_t size = t.Size == 0 ? kFirstRing : std::min(t.Size + t.Size / 2, most);
    TCounted<THistorySample> alloc(&bytes_, memory_);
    THistorySample* ring = alloc.allocate(size);
    // Copied oldest first, which unrolls a wrapped ring; Head can then restart at 0.
    for (uint32_t i = 0; i < t.Count; ++i) ring[i] = At(t, i);
    if (t.Ring != nullptr)
        alloc.deallocate(t.Ring, t.Size);
    else
        ++rings_;
    ringBytes_ += (size - t.Size) * sizeof(THistorySample);
    t.Ring = ring;
    t.Size = size;
    t.Head = 0;
}

// Frees the ring and puts the slot on the free chain. Unlinking and the lookup by Control must
// come before the reset that wipes those fields.
void THistory::Release(uint32_t track) {
    TTrack& t = tracks_[track];
    if (t.Ring == nullptr) return;
    if (Listed(track)) Unlink(track);
    TCounted<THistorySample>(&bytes_, memory_).deallocate(t.Ring, t.Size);
    ringBytes_ -= t.Size * sizeof(THistorySample);
    --rings_;
    if (TEntry* e = Find(t.Control)) e->Ring = kNoRing;
    t = TTrack{};
    t.Older = freeTrack_;
    freeTrack_ = track;
}

// A track alone in the list has no neighbours, hence the test of oldest_. Ask only for a track in
// use: a free slot borrows Older for its chain.
bool THistory::Listed(uint32_t track) const {
    const TTrack& t = tracks_[track];
    return t.Older != kNone || t.Newer != kNone || oldest_ == track;
}

void THistory::Unlink(uint32_t track) {
    TTrack& t = tracks_[track];
    (t.Older != kNone ? tracks_[t.Older].Newer : oldest_) = t.Newer;
    (t.Newer != kNone ? tracks_[t.Newer].Older : newest_) = t.Older;
    t.Older = t.Newer = kNone;
}

void THistory::MakeNewest(uint32_t track) {
    TTrack& t = tracks_[track];
    if (t.Long || newest_ == track) return;
    if (Listed(track)) Unlink(track);
    t.Older = newest_;
    (newest_ != kNone ? tracks_[newest_].Newer : oldest_) = track;
    newest_ = track;
}

void THistory::DropExpiredRings() {
    // Least recently read first: the walk stops at the first ring still within the minute.
    while (oldest_ != kNone) {
        const TTrack& t = tracks_[oldest_];
        if (At(t, t.Count - 1).Ms + kKeptMs >= nowMs_) break;
        Release(oldest_);
    }
}

}  // namespace varnodelt

namespace varnodelt {

bool THistory::IsLong(uint32_t control) const {
    return std::find(long_.begin(), long_.end(), control) != long_.end();
}

// May come before the control was ever read: NewTrack then takes the length from long_.
void THistory::SetLong(uint32_t control, bool on) {
    if (on == IsLong(control)) return;
    if (on)
        long_.push_back(control);
    else
        long_.erase(std::find(long_.begin(), long_.end(), control));
    const TEntry* e = Find(control);
    if (e == nullptr || e->Ring == kNoRing) return;
    const uint32_t track = e->Ring;
    TTrack& t = tracks_[track];
    t.Long = on;
    if (on) {
        if (Listed(track)) Unlink(track);
        return;
    }
    Shorten(track);
    // Shorten may have released the track, and a freed slot must not enter the list.
    if (tracks_[track].Ring != nullptr) MakeNewest(track);
}

// Gives up the samples but keeps the extremes; a long control is left alone.
void THistory::Forget(uint32_t control) {
    const TEntry* e = Find(control);
    if (e == nullptr || e->Ring == kNoRing || tracks_[e->Ring].Long) return;
    Release(e->Ring);
}

// Brings a track back to the ordinary age and size, releasing it when no sample is young enough.
void THistory::Shorten(uint32_t track) {
    TTrack& t = tracks_[track];
    while (t.Count > 0 && At(t, 0).Ms + kKeptMs < nowMs_) {
        t.Head = (t.Head + 1) % t.Size;
        --t.Count;
    }
    if (t.Count == 0) {
        Release(track);
        return;
    }
    if (t.Size <= kRingSize) return;
    const uint32_t keep = std::min(t.Count, kRingSize);
    const uint32_t size = std::max(keep, kFirstRing);
    TCounted<THistorySample> alloc(&bytes_, memory_);
    THistorySample* ring = alloc.allocate(size);
    // Takes the newest ones: of 10 samples with room for 4, numbers 6 to 9.
    for (uint32_t i = 0; i < keep; ++i) ring[i] = At(t, t.Count - keep + i);
    alloc.deallocate(t.Ring, t.Size);
    ringBytes_ -= t.Size * sizeof(THistorySample);
    ringBytes_ += size * sizeof(THistorySample);
    t.Ring = ring;
    t.Size = size;
    t.Head = 0;
    t.Count = keep;
}

}  // namespace varnodelt

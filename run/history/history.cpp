#include "run/history/history.h"

#include <algorithm>
#include <cmath>

namespace varnodelt {

namespace {

uint32_t Milliseconds(double seconds) {
    if (!(seconds > 0)) return 0;  // NaN too
    const double ms = std::round(seconds * 1000);
    return ms >= 4294967295.0 ? UINT32_MAX : static_cast<uint32_t>(ms);
}

}  // namespace

THistory::THistory() : tracks_(0, std::hash<uint32_t>(), std::equal_to<uint32_t>(), TCounted<TTracks::value_type>(&bytes_)) {}

THistory::~THistory() { Start(); }

void THistory::Start() {
    for (auto& [control, t] : tracks_) Release(t);
    // A new table, not a cleared one: clearing would keep the old run's buckets.
    TTracks fresh(0, std::hash<uint32_t>(), std::equal_to<uint32_t>(), TCounted<TTracks::value_type>(&bytes_));
    tracks_.swap(fresh);
    oldest_ = newest_ = nullptr;
    pass_ = 0;
    nowMs_ = 0;
}

void THistory::BeginPass(double seconds) {
    ++pass_;
    nowMs_ = std::max(nowMs_, Milliseconds(seconds));
    DropExpiredRings();
}

void THistory::Record(uint32_t control, double value) {
    auto [it, added] = tracks_.try_emplace(control);
    TTrack& t = it->second;
    TExtremes& e = t.Extremes;
    if (added) {
        e.Since = nowMs_ / 1000.0;
        t.Long = IsLong(control);
    }
    ++e.Reads;
    if (!std::isnan(value)) {
        if (std::isnan(e.Min) || value < e.Min) e.Min = value;
        if (std::isnan(e.Max) || value > e.Max) e.Max = value;
    }
    Push(t, value);
    MakeNewest(t);
}

const TExtremes* THistory::Extremes(uint32_t control) const {
    const auto it = tracks_.find(control);
    return it == tracks_.end() ? nullptr : &it->second.Extremes;
}

THistoryWindow THistory::Last(uint32_t control, double seconds) const {
    const auto it = tracks_.find(control);
    if (it == tracks_.end() || it->second.Count == 0) return THistoryWindow({}, {}, pass_);
    const TTrack& t = it->second;
    const uint32_t span = Milliseconds(seconds);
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
    const uint32_t first = (t.Head + lo) % t.Size;
    const uint32_t n = t.Count - lo;
    const uint32_t olderCount = std::min(n, t.Size - first);
    return THistoryWindow({t.Ring + first, olderCount}, {t.Ring, n - olderCount}, pass_);
}

THistorySample& THistory::At(const TTrack& t, uint32_t i) const { return t.Ring[(t.Head + i) % t.Size]; }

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
    const uint32_t size = t.Size == 0 ? kFirstRing : std::min(t.Size + t.Size / 2, most);
    TCounted<THistorySample> alloc(&bytes_);
    THistorySample* ring = alloc.allocate(size);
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

void THistory::Release(TTrack& t) {
    if (t.Ring == nullptr) return;
    TCounted<THistorySample>(&bytes_).deallocate(t.Ring, t.Size);
    ringBytes_ -= t.Size * sizeof(THistorySample);
    t.Ring = nullptr;
    t.Size = t.Head = t.Count = 0;
    --rings_;
}

void THistory::Unlink(TTrack& t) {
    (t.Older ? t.Older->Newer : oldest_) = t.Newer;
    (t.Newer ? t.Newer->Older : newest_) = t.Older;
    t.Older = t.Newer = nullptr;
}

void THistory::MakeNewest(TTrack& t) {
    if (t.Long || newest_ == &t) return;
    if (t.Older != nullptr || t.Newer != nullptr || oldest_ == &t) Unlink(t);
    t.Older = newest_;
    (newest_ ? newest_->Newer : oldest_) = &t;
    newest_ = &t;
}

void THistory::DropExpiredRings() {
    // Least recently read first: the walk stops at the first ring still within the minute.
    while (oldest_ != nullptr) {
        TTrack& t = *oldest_;
        if (At(t, t.Count - 1).Ms + kKeptMs >= nowMs_) break;
        Unlink(t);
        Release(t);
    }
}

}  // namespace varnodelt

namespace varnodelt {

bool THistory::IsLong(uint32_t control) const {
    return std::find(long_.begin(), long_.end(), control) != long_.end();
}

void THistory::SetLong(uint32_t control, bool on) {
    if (on == IsLong(control)) return;
    if (on)
        long_.push_back(control);
    else
        long_.erase(std::find(long_.begin(), long_.end(), control));
    const auto it = tracks_.find(control);
    if (it == tracks_.end()) return;
    TTrack& t = it->second;
    t.Long = on;
    if (on) {
        if (t.Older != nullptr || t.Newer != nullptr || oldest_ == &t) Unlink(t);
        return;
    }
    Shorten(t);
    if (t.Ring != nullptr) MakeNewest(t);
}

void THistory::Forget(uint32_t control) {
    const auto it = tracks_.find(control);
    if (it == tracks_.end() || it->second.Long) return;
    TTrack& t = it->second;
    if (t.Older != nullptr || t.Newer != nullptr || oldest_ == &t) Unlink(t);
    Release(t);
}

void THistory::Shorten(TTrack& t) {
    while (t.Count > 0 && At(t, 0).Ms + kKeptMs < nowMs_) {
        t.Head = (t.Head + 1) % t.Size;
        --t.Count;
    }
    if (t.Count == 0) {
        Release(t);
        return;
    }
    if (t.Size <= kRingSize) return;
    const uint32_t keep = std::min(t.Count, kRingSize);
    const uint32_t size = std::max(keep, kFirstRing);
    TCounted<THistorySample> alloc(&bytes_);
    THistorySample* ring = alloc.allocate(size);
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

// What the refresh passes read of each control since the run started: the smallest and largest
// value, since when it has been watched, and a bounded ring of its recent samples for a trend:
// a minute for a control in view, half an hour for a plotted one.
// Plain C++ with no system call, so that it builds anywhere. Used from one thread, the panel's:
// nothing in it is locked.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <memory_resource>
#include <span>
#include <unordered_map>
#include <vector>

namespace varnodelt {

// 16 bytes: a ring of a minute at the pass cadence costs 48,000 bytes.
struct THistorySample {
    double Value;
    uint32_t Pass;  // the pass that read it: two samples of passes not adjacent have a gap between
    uint32_t Ms;    // milliseconds since the run started
};
static_assert(sizeof(THistorySample) == 16);

struct TExtremes {
    // Of the values read that are numbers (NaN is left out), NaN until one is. A bar's peak-hold
    // mark is Max: the highest value received since the start.
    double Min = std::numeric_limits<double>::quiet_NaN();
    double Max = std::numeric_limits<double>::quiet_NaN();
    uint32_t SinceMs = 0;  // the history's time at the control's first read (whole ms, as it counts)
    uint32_t Reads = 0;
    double Since() const { return SinceMs / 1000.0; }  // in seconds
};
// Every control ever read keeps one: a table entry of 32 bytes with its key and ring.
static_assert(sizeof(TExtremes) == 24);

// The samples of a control within a time window, oldest first: at most two runs of its ring.
// Valid until the history is next changed.
class THistoryWindow {
public:
    THistoryWindow() = default;
    THistoryWindow(std::span<const THistorySample> older, std::span<const THistorySample> newer, uint32_t pass)
        : older_(older), newer_(newer), pass_(pass) {}

    size_t size() const { return older_.size() + newer_.size(); }
    bool empty() const { return size() == 0; }
    const THistorySample& operator[](size_t i) const { return i < older_.size() ? older_[i] : newer_[i - older_.size()]; }
    // A pass went by without reading the control between samples i - 1 and i.
    bool GapBefore(size_t i) const { return i > 0 && (*this)[i].Pass != (*this)[i - 1].Pass + 1; }
    // The latest pass did not read it: it is out of view now.
    bool GapAfter() const { return empty() || (*this)[size() - 1].Pass != pass_; }
    // The samples up to `ms` since the start, as the window was when the pass at `pass` was
    // the latest: a picture held while the history goes on.
    THistoryWindow Until(uint32_t ms, uint32_t pass) const {
        size_t lo = 0, hi = size();
        while (lo < hi) {
            const size_t mid = lo + (hi - lo) / 2;
            if ((*this)[mid].Ms <= ms)
                lo = mid + 1;
            else
                hi = mid;
        }
        const size_t fromOlder = std::min(lo, older_.size());
        return THistoryWindow(older_.first(fromOlder), newer_.first(lo - fromOlder), pass);
    }

private:
    std::span<const THistorySample> older_, newer_;
    uint32_t pass_ = 0;
};

class THistory {
public:
    static constexpr uint32_t kPassMs = 20;
    static constexpr uint32_t kKeptMs = 60'000;
    static constexpr uint32_t kRingSize = kKeptMs / kPassMs;  // the most samples a ring holds
    static constexpr uint32_t kFirstRing = 8;                 // a control seen briefly costs 128 bytes
    // A plotted control keeps the whole run up to half an hour: 1.44 MB at the pass cadence.
    static constexpr uint32_t kLongKeptMs = 1'800'000;
    static constexpr uint32_t kLongRingSize = kLongKeptMs / kPassMs;

    // Its memory from `memory` (the general heap by default), which outlives it.
    explicit THistory(std::pmr::memory_resource* memory = std::pmr::new_delete_resource());
    ~THistory();
    THistory(const THistory&) = delete;
    THistory& operator=(const THistory&) = delete;

    // A new run: everything of the last one goes, its memory given back.
    void Start();
    // A refresh pass begins, `seconds` after the start (never earlier than the last pass).
    void BeginPass(double seconds);
    // The value that the current pass read for a control; a second read in one pass replaces
    // the sample (the extremes keep both).
    void Record(uint32_t control, double value);

    // A plotted control (`on`) keeps its samples for kLongKeptMs, from now until it is no longer
    // plotted, through starts too; then it keeps the last minute again, as any other.
    void SetLong(uint32_t control, bool on);
    // The control is out of view and not plotted: its samples go, its extremes stay.
    void Forget(uint32_t control);

    // nullptr for a control not read since the start. Valid until the next Record or Start (a
    // control read for the first time may move the others').
    const TExtremes* Extremes(uint32_t control) const;
    // Its samples of the last `seconds` up to the current pass (empty when none is kept).
    THistoryWindow Last(uint32_t control, double seconds) const;

    uint32_t Pass() const { return pass_; }
    // Milliseconds since the start at the current pass.
    uint32_t NowMs() const { return nowMs_; }
    // Heap bytes held: rings, per-control records and their index.
    size_t Bytes() const { return bytes_; }
    // Of them, the rings' (the extremes of every control read stay until the next start).
    size_t RingBytes() const { return ringBytes_; }
    // Controls whose samples are kept: those read within the last kKeptMs.
    size_t Rings() const { return rings_; }

private:
    // Counts the heap bytes of the rings and the index into bytes_, taken from memory.
    template <class T>
    struct TCounted {
        using value_type = T;
        size_t* bytes;
        std::pmr::memory_resource* memory;
        TCounted(size_t* b, std::pmr::memory_resource* m) : bytes(b), memory(m) {}
        template <class U>
        TCounted(const TCounted<U>& o) : bytes(o.bytes), memory(o.memory) {}
        T* allocate(size_t n) {
            T* p = static_cast<T*>(memory->allocate(n * sizeof(T), alignof(T)));
            *bytes += n * sizeof(T);
            return p;
        }
        void deallocate(T* p, size_t n) {
            *bytes -= n * sizeof(T);
            memory->deallocate(p, n * sizeof(T), alignof(T));
        }
        template <class U>
        bool operator==(const TCounted<U>& o) const { return bytes == o.bytes && memory == o.memory; }
    };
    // A control read since the start, in an open-addressed table: 40 bytes however many are read,
    // where a node of a general map cost twice that and more. Ring: its ring's track, if any.
    static constexpr uint32_t kNoRing = ~0u, kVacant = ~0u - 1;
    struct TEntry {
        uint32_t Control = 0;
        uint32_t Ring = kVacant;
        TExtremes Extremes;
    };
    static_assert(sizeof(TEntry) == 32);
    // A ring and its place in the least-recent list, for a control in view or plotted (a
    // screenful); by index, so that the table may move its entries.
    static constexpr uint32_t kNone = ~0u;
    struct TTrack {
        THistorySample* Ring = nullptr;  // Size samples, Count of them from Head on, wrapping
        uint32_t Size = 0, Head = 0, Count = 0;
        uint32_t Control = 0;
        uint32_t Older = kNone, Newer = kNone;  // kNone at the ends, or out of the list
        bool Long = false;  // plotted: out of the least-recent list, never expired as a whole
    };
    using TTracks = std::vector<TTrack, TCounted<TTrack>>;

    TEntry* Find(uint32_t control) const;
    TEntry& Insert(uint32_t control, bool& added);
    void GrowTable();
    uint32_t NewTrack(uint32_t control);
    void Push(TTrack& t, double value);
    void Grow(TTrack& t);
    // The ring goes, and its track with it.
    void Release(uint32_t track);
    bool Listed(uint32_t track) const;
    void Unlink(uint32_t track);
    void MakeNewest(uint32_t track);
    void DropExpiredRings();
    // Keeps only what a ring of a control not plotted keeps, in a ring no larger than its own.
    void Shorten(uint32_t track);
    bool IsLong(uint32_t control) const;
    THistorySample& At(const TTrack& t, uint32_t i) const;

    std::pmr::memory_resource* memory_;
    size_t bytes_ = 0;
    size_t ringBytes_ = 0;
    size_t rings_ = 0;
    uint32_t pass_ = 0;
    uint32_t nowMs_ = 0;
    TEntry* table_ = nullptr;
    uint32_t capacity_ = 0, used_ = 0;  // capacity_: a power of two, or 0
    TTracks tracks_;
    uint32_t freeTrack_ = kNone;  // tracks given back, linked through Older
    std::vector<uint32_t> long_;  // the plotted controls, a handful
    // The tracks with a ring, least recently read first: expired rings are found at the front.
    uint32_t oldest_ = kNone;
    uint32_t newest_ = kNone;
};

}  // namespace varnodelt

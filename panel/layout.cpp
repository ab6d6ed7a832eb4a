#include "panel/layout.h"

#include <algorithm>

#include "platform/text/errors.h"

namespace varnodelt {

int32_t Checked32(int64_t v) {
    if (v < INT32_MIN || v > INT32_MAX) throw platform::ERangeError();
    return static_cast<int32_t>(v);
}

int32_t CursorBelow(int32_t cursor, int32_t width, int32_t height) {
    // Called just for its range check. Cursor 55 and height 40 then give 96.
    LabelLeft(width);
    return Checked32(int64_t{cursor} + height + 1);
}

int32_t LabelLeft(int32_t controlWidth) { return Checked32(int64_t{kControlLeft} + controlWidth + 1); }

int32_t LabelTop(int32_t controlTop, int32_t drop) { return Checked32(int64_t{controlTop} + drop); }

void CheckLabelBottom(int32_t top, int32_t height) { Checked32(int64_t{top} + height); }

TColumns::TShift TColumns::ShiftOf(int32_t top) const {
    if (starts.size() < 2) return {};
    const auto c = std::max<ptrdiff_t>(std::upper_bound(starts.begin(), starts.end(), top) - starts.begin() - 1, 0);
    return {Checked32(int64_t{width} * c), Checked32(int64_t{starts[0]} - starts[static_cast<size_t>(c)])};
}

namespace {

// Where each column starts when none may be taller than h (a row taller than h alone in its
// column); stops counting past `limit` columns.
std::vector<int32_t> Breaks(const std::vector<int32_t>& tops, int32_t end, int64_t h, size_t limit,
                            int64_t* tallest) {
    std::vector<int32_t> starts{tops[0]};
    *tallest = 0;
    int64_t columnTop = tops[0];
    for (size_t i = 0; i < tops.size(); ++i) {
        const int64_t next = i + 1 < tops.size() ? tops[i + 1] : end;
        if (next - columnTop > h && tops[i] > columnTop) {
            starts.push_back(tops[i]);
            if (starts.size() > limit) return starts;
            columnTop = tops[i];
        }
        *tallest = std::max(*tallest, next - columnTop);
    }
    return starts;
}

}  // namespace

TColumns FlowColumns(const std::vector<int32_t>& tops, int32_t end, int32_t pageHeight, int32_t maxColumns,
                     int32_t width) {
    TColumns one;
    one.width = width;
    one.bottom = end;
    if (tops.empty() || maxColumns < 2 || width <= 0 || !std::is_sorted(tops.begin(), tops.end()) ||
        end < tops.back())
        return one;
    const auto limit = static_cast<size_t>(maxColumns);
    int64_t tallest = 0;
    if (end - int64_t{tops[0]} <= pageHeight) return one;
    // The shortest columns that hold every row in maxColumns: the count only falls as h grows.
    int64_t lo = std::max<int64_t>(pageHeight, 1), hi = int64_t{end} - tops[0];
    if (Breaks(tops, end, lo, limit, &tallest).size() > limit) {
        while (lo < hi) {
            const int64_t mid = lo + (hi - lo) / 2;
            if (Breaks(tops, end, mid, limit, &tallest).size() <= limit)
                hi = mid;
            else
                lo = mid + 1;
        }
    }
    TColumns flowed;
    flowed.width = width;
    flowed.starts = Breaks(tops, end, lo, limit, &tallest);
    if (flowed.starts.size() < 2) return one;
    flowed.bottom = Checked32(tops[0] + tallest);
    return flowed;
}

}  // namespace varnodelt

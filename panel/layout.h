// The panel's layout at 96 pixels per inch: the controls stacked down the left edge from the
// first top, one pixel apart, each with its labels one pixel to its right. Every edge is 32-bit
// on the panel: a sum that leaves that range is a range error (platform::ERangeError), found
// before the control or label it belongs to is added. Knows nothing of windows.
#pragma once

#include <cstdint>
#include <vector>

namespace varnodelt {

constexpr int32_t kControlLeft = 5;
constexpr int32_t kFirstTop = 55;       // below the On/Off button and the run LED
constexpr int32_t kDialNameDrop = 10;   // a dial's name label, below the dial's top
constexpr int32_t kDialValueDrop = 25;  // and its value label

// v, or the range error when it does not fit 32 bits.
int32_t Checked32(int64_t v);

// The cursor below a control of that design size placed at `cursor`; its right edge, where its
// labels start, is checked too.
int32_t CursorBelow(int32_t cursor, int32_t width, int32_t height);

// The Left of a label beside a control of that design width.
int32_t LabelLeft(int32_t controlWidth);

// The Top of a label `drop` below its control's top, and that label's bottom edge checked.
int32_t LabelTop(int32_t controlTop, int32_t drop);
void CheckLabelBottom(int32_t top, int32_t height);

// The panel widened into columns: the components flow down the first column, then down the
// next, each in the design's order; the On/Off button stays above them all.
struct TColumns {
    int32_t width = 0;            // of a column, and from one column's left edge to the next's
    int32_t bottom = 0;           // the content's bottom edge once flowed
    std::vector<int32_t> starts;  // the laid-out top of each column's first row, ascending

    int32_t Count() const { return starts.empty() ? 1 : static_cast<int32_t>(starts.size()); }
    struct TShift {
        int32_t dx = 0, dy = 0;
    };
    // How far a row laid out at `top` in one column moves to its place in these columns.
    TShift ShiftOf(int32_t top) const;
};

// Flows rows laid out in one column into at most maxColumns columns of `width`: `tops` are the
// rows' tops in the design's order, `end` the cursor below the last row. Each column holds at
// most pageHeight (from the first row's top) where the rows fit in that many columns, else as
// little as lets them fit, so that the columns end level and scroll together. One column where
// the rows fit the page, where there are none, or where they do not run downwards.
TColumns FlowColumns(const std::vector<int32_t>& tops, int32_t end, int32_t pageHeight, int32_t maxColumns,
                     int32_t width);

}  // namespace varnodelt

// The panel's layout at 96 pixels per inch: the controls stacked down the left edge from the
// first top, one pixel apart, each with its labels one pixel to its right. Every edge is 32-bit
// on the panel: a sum that leaves that range is a range error (platform::ERangeError), found
// before the control or label it belongs to is added. Knows nothing of windows.
#pragma once

#include <cstdint>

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

}  // namespace varnodelt

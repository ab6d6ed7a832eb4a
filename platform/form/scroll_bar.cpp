/*
 * Holds a form's scroll range and position within bounds and reports each real change to the
 * target, which in turn has ClampToPage pull back a position that a shorter range left too far
 * down.
 */
#include "platform/form/scroll_bar.h"

#include <windows.h>

#include <algorithm>

namespace platform {

void TControlScrollBar::SetRange(int v) {
    if (v < 0) v = 0;
    // Stored ahead of the equality test, so it follows the current DPI even when range_ stays the
    // same: 300 at 144 per inch gives 200.
    designRange_ = MulDiv(v, 96, target_.ScrollPixelsPerInch());
    if (v == range_) return;
    range_ = v;
    target_.ScrollChanged(false);
}

void TControlScrollBar::SetPosition(int v) {
    int maxPos = std::max(0, range_ - target_.ScrollPage());
    v = std::clamp(v, 0, maxPos);
    if (v == position_) return;
    position_ = v;
    target_.ScrollChanged(true);
}

bool TControlScrollBar::Visible() const { return range_ > target_.ScrollPage(); }

bool TControlScrollBar::ClampToPage() {
    int maxPos = std::max(0, range_ - target_.ScrollPage());
    if (position_ <= maxPos) return false;
    position_ = maxPos;
    return true;
}

void TControlScrollBar::Rescale(int dpi, int oldDpi) {
    range_ = MulDiv(designRange_, dpi, 96);
    position_ = MulDiv(position_, dpi, oldDpi);
}

}  // namespace platform

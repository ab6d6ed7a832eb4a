#include "panel/layout.h"

#include "platform/text/errors.h"

namespace varnodelt {

int32_t Checked32(int64_t v) {
    if (v < INT32_MIN || v > INT32_MAX) throw platform::ERangeError();
    return static_cast<int32_t>(v);
}

int32_t CursorBelow(int32_t cursor, int32_t width, int32_t height) {
    LabelLeft(width);
    return Checked32(int64_t{cursor} + height + 1);
}

int32_t LabelLeft(int32_t controlWidth) { return Checked32(int64_t{kControlLeft} + controlWidth + 1); }

int32_t LabelTop(int32_t controlTop, int32_t drop) { return Checked32(int64_t{controlTop} + drop); }

void CheckLabelBottom(int32_t top, int32_t height) { Checked32(int64_t{top} + height); }

}  // namespace varnodelt

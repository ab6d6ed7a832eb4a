#include "platform/controls/color.h"

namespace platform {

COLORREF ColorToRGB(TColor color) {
    if ((color & 0xFF000000u) == 0x80000000u) return GetSysColor(static_cast<int>(color & 0xFF));
    return color & 0x00FFFFFFu;
}

}  // namespace platform

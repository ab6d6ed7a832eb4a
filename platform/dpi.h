// Pixels per inch: the process's DPI awareness is the host's, never changed here. The functions
// of newer systems are looked up, with the older equivalents where they are missing.
#pragma once

#include <windows.h>

namespace platform {

// A system metric as it is at 96 pixels per inch.
int SystemMetricAt96(int index);

// The window rectangle around a client rectangle, with the frame at `dpi`.
void AdjustWindowRectForDpi(RECT& r, DWORD style, DWORD exStyle, int dpi);

}  // namespace platform

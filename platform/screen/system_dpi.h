// The system's answers per pixels per inch: the process's DPI awareness is the host's, never
// changed here. The functions of newer systems are looked up, with the older equivalents where
// they are missing. Knows no form and no control.
#pragma once

#include <windows.h>

namespace platform {

// A system metric as it is at 96 pixels per inch.
int SystemMetricAt96(int index);

// The window rectangle around a client rectangle, with the frame at `dpi`.
void AdjustWindowRectForDpi(RECT& r, DWORD style, DWORD exStyle, int dpi);

// A system metric at `dpi`.
int SystemMetricAt(int index, int dpi);

// The system's caption font (its non-client metrics) at `dpi`.
LOGFONTW CaptionFontAt(int dpi);

// A window's pixels per inch (the screen's where the system cannot say per window).
int WindowDpi(HWND hwnd);

}  // namespace platform

/*
 * Answers DPI questions through user32 functions found at run time, so the program still loads
 * where they are not exported. Each lookup is kept in a function's static, null included, and so
 * runs once per function. Where the lookup gives nothing, the metrics and the caption font's
 * height are scaled from ScreenDpi.
 */
#include "platform/screen/system_dpi.h"

namespace platform {

namespace {

template <class F>
F User32(const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

int ScreenDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen) ReleaseDC(nullptr, screen);
    // Never zero, since the callers divide by it: MulDiv returns -1 for a zero divisor.
    return dpi > 0 ? dpi : 96;
}

}  // namespace

int SystemMetricAt96(int index) {
    using Fn = int(WINAPI*)(int, UINT);
    static const Fn forDpi = User32<Fn>("GetSystemMetricsForDpi");
    if (forDpi) return forDpi(index, 96);
    // The plain metric is taken as being at the screen's DPI: 26 pixels at 144 become 17 at 96.
    return MulDiv(GetSystemMetrics(index), 96, ScreenDpi());
}

int SystemMetricAt(int index, int dpi) {
    using Fn = int(WINAPI*)(int, UINT);
    static const Fn forDpi = User32<Fn>("GetSystemMetricsForDpi");
    if (forDpi) return forDpi(index, static_cast<UINT>(dpi));
    return MulDiv(GetSystemMetrics(index), dpi, ScreenDpi());
}

LOGFONTW CaptionFontAt(int dpi) {
    using Fn = BOOL(WINAPI*)(UINT, UINT, void*, UINT, UINT);
    static const Fn forDpi = User32<Fn>("SystemParametersInfoForDpi");
    NONCLIENTMETRICSW m{};
    m.cbSize = sizeof m;
    if (forDpi && forDpi(SPI_GETNONCLIENTMETRICS, sizeof m, &m, 0, static_cast<UINT>(dpi))) return m.lfCaptionFont;
    m.cbSize = sizeof m;
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof m, &m, 0)) {
        LOGFONTW f{};
        // 12 points: -16 at 96. A negative height asks for the character height, without internal
        // leading.
        f.lfHeight = -MulDiv(12, dpi, 72);
        lstrcpyW(f.lfFaceName, L"Tahoma");
        return f;
    }
    m.lfCaptionFont.lfHeight = MulDiv(m.lfCaptionFont.lfHeight, dpi, ScreenDpi());
    return m.lfCaptionFont;
}

void AdjustWindowRectForDpi(RECT& r, DWORD style, DWORD exStyle, int dpi) {
    using Fn = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
    static const Fn forDpi = User32<Fn>("AdjustWindowRectExForDpi");
    if (forDpi && forDpi(&r, style, FALSE, exStyle, static_cast<UINT>(dpi))) return;
    AdjustWindowRectEx(&r, style, FALSE, exStyle);
}

int WindowDpi(HWND hwnd) {
    using Fn = UINT(WINAPI*)(HWND);
    static const Fn forWindow = User32<Fn>("GetDpiForWindow");
    if (forWindow) {
        const UINT dpi = forWindow(hwnd);
        // Zero means that the window is not valid; the screen's value answers then.
        if (dpi > 0) return static_cast<int>(dpi);
    }
    return ScreenDpi();
}

}  // namespace platform

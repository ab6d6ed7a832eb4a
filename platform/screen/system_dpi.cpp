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
    return dpi > 0 ? dpi : 96;
}

}  // namespace

int SystemMetricAt96(int index) {
    using Fn = int(WINAPI*)(int, UINT);
    static const Fn forDpi = User32<Fn>("GetSystemMetricsForDpi");
    if (forDpi) return forDpi(index, 96);
    return MulDiv(GetSystemMetrics(index), 96, ScreenDpi());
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
        if (dpi > 0) return static_cast<int>(dpi);
    }
    return ScreenDpi();
}

}  // namespace platform

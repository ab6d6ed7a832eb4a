// PageDown held across a long panel: the auto-repeated key-downs posted and handled through the
// message loop, each painted, as a held key delivers them; the floor scrolls a window of its own
// the same distances (SetScrollInfo, ScrollWindowEx, the strip painted). A benchmark: it asserts
// nothing.
#include "tests/bench/page_keys.h"

#include <cstdio>
#include <vector>

#include "tests/bench/bench_support.h"

namespace bench {

namespace {

int ScrollPos(HWND w) {
    SCROLLINFO si{sizeof si, SIF_POS | SIF_RANGE | SIF_PAGE, 0, 0, 0, 0, 0};
    GetScrollInfo(w, SB_VERT, &si);
    return si.nPos;
}

int ScrollEnd(HWND w) {
    SCROLLINFO si{sizeof si, SIF_POS | SIF_RANGE | SIF_PAGE, 0, 0, 0, 0, 0};
    GetScrollInfo(w, SB_VERT, &si);
    return si.nMax + 1 - static_cast<int>(si.nPage);
}

// One key-down through the queue, as the system posts a held key's, then the paint it asks for.
void KeyDown(HWND w, bool repeat) {
    PostMessageW(w, WM_KEYDOWN, VK_NEXT, repeat ? (1 << 30) | 1 : 1);
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    UpdateWindow(w);
}

// A window of the same client size, scrolled by the same distances and painted.
struct FloorWindow {
    HWND hwnd = nullptr;
    FloorWindow(int width, int height, int range) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = L"BenchPageKeys";
        RegisterClassW(&wc);
        const DWORD style = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_VSCROLL | WS_VISIBLE;
        RECT r{0, 0, width, height};
        AdjustWindowRectEx(&r, style, FALSE, WS_EX_TOPMOST);
        hwnd = CreateWindowExW(WS_EX_TOPMOST, wc.lpszClassName, L"floor", style, 0, 0, r.right - r.left,
                               r.bottom - r.top, nullptr, nullptr, wc.hInstance, nullptr);
        SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, range - 1, static_cast<UINT>(height), 0, 0};
        SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
        UpdateWindow(hwnd);
    }
    ~FloorWindow() { DestroyWindow(hwnd); }
    void Scroll(int dy) {
        const int pos = ScrollPos(hwnd) + dy;
        SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, pos, 0};
        SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
        RECT page;
        GetClientRect(hwnd, &page);
        ScrollWindowEx(hwnd, 0, -dy, &page, &page, nullptr, nullptr, SW_INVALIDATE | SW_ERASE);
        UpdateWindow(hwnd);
    }
};

// The system's key repeat: the delay before the first repeat and the time between repeats.
void KeyRepeat(double& delayMs, double& intervalMs) {
    int delay = 1;
    DWORD speed = 31;
    SystemParametersInfoW(SPI_GETKEYBOARDDELAY, 0, &delay, 0);
    SystemParametersInfoW(SPI_GETKEYBOARDSPEED, 0, &speed, 0);
    delayMs = 250.0 * (delay + 1);
    // 0 is about 2.5 repeats a second, 31 about 30.
    intervalMs = 1000.0 / (2.5 + 27.5 * static_cast<double>(speed) / 31.0);
}

}  // namespace

void ReportPageKeys(int components) {
    Circuit circuit(components);
    OpenPanel panel(circuit);
    if (!panel.Panel) {
        std::fprintf(stderr, "no panel for %d components\n", components);
        return;
    }
    const HWND w = panel.Panel;
    const int end = ScrollEnd(w);
    std::vector<int> steps;
    const auto t0 = Clock::now();
    for (int k = 0; ScrollPos(w) < end && k < 1000000; ++k) {
        const int before = ScrollPos(w);
        KeyDown(w, k > 0);
        steps.push_back(ScrollPos(w) - before);
    }
    const double panelUs = Us(Clock::now() - t0);
    RECT client;
    GetClientRect(w, &client);
    FloorWindow floor(client.right, client.bottom, end + client.bottom);
    const auto f0 = Clock::now();
    for (int dy : steps) floor.Scroll(dy);
    const double floorUs = Us(Clock::now() - f0);

    const double n = static_cast<double>(steps.size());
    double delayMs = 0, intervalMs = 0;
    KeyRepeat(delayMs, intervalMs);
    // Held: the first key-down, the delay, then one repeat per interval unless handling one takes
    // longer.
    const double perKeyMs = panelUs / n / 1000;
    const double projectedS = (delayMs + (n - 1) * std::max(intervalMs, perKeyMs)) / 1000;
    std::printf("\nPageDown held across %d components (%d pixels): %.0f key-downs; %.0f us each through the "
                "message loop, painted, against %.0f us for the floor's scroll of the same distance = %.2f x; "
                "projected crossing at the system's repeat (delay %.0f ms, one each %.1f ms): %.1f s (target "
                "<= 10 s)\n",
                components, end, n, panelUs / n, floorUs / n, panelUs / floorUs, delayMs, intervalMs, projectedS);
}

}  // namespace bench

#include "tests/bench/plain_pass.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;
constexpr UINT kPlainPass = WM_USER + 40;
constexpr int kRow = 18, kTop = 55, kWidth = 204, kHeight = 506;

struct PlainPanel {
    HWND hwnd = nullptr;
    HANDLE mutex = CreateMutexW(nullptr, FALSE, nullptr);
    std::vector<double> values, shown;  // the simulation's, and what the page shows
    HDC page = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    HBRUSH lit = CreateSolidBrush(RGB(255, 0, 0)), dark = CreateSolidBrush(RGB(0xC0, 0xC0, 0xC0));
    std::vector<double> passesUs;

    explicit PlainPanel(int inView) : values(inView, 0.0), shown(inView, -1.0) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = Proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"BenchPlainPass";
        RegisterClassW(&wc);
        hwnd = CreateWindowW(L"BenchPlainPass", L"plain", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, kWidth, kHeight,
                             nullptr, nullptr, wc.hInstance, nullptr);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        HDC dc = GetDC(hwnd);
        page = CreateCompatibleDC(dc);
        bitmap = CreateCompatibleBitmap(dc, kWidth, kHeight);
        old = SelectObject(page, bitmap);
        ReleaseDC(hwnd, dc);
        RECT all{0, 0, kWidth, kHeight};
        FillRect(page, &all, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
        UpdateWindow(hwnd);
    }
    ~PlainPanel() {
        DestroyWindow(hwnd);
        SelectObject(page, old);
        DeleteObject(bitmap);
        DeleteDC(page);
        DeleteObject(lit);
        DeleteObject(dark);
        CloseHandle(mutex);
    }

    void Pass() {
        const auto t0 = Clock::now();
        thread_local std::vector<double> read;
        read.resize(values.size());
        WaitForSingleObject(mutex, INFINITE);
        std::copy(values.begin(), values.end(), read.begin());
        ReleaseMutex(mutex);
        RECT changed{};
        for (size_t k = 0; k < read.size(); ++k) {
            if (read[k] == shown[k]) continue;
            shown[k] = read[k];
            const RECT r{5, kTop + static_cast<int>(k) * kRow, 22, kTop + static_cast<int>(k) * kRow + 17};
            FillRect(page, &r, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
            HGDIOBJ b = SelectObject(page, read[k] != 0 ? lit : dark);
            Ellipse(page, r.left, r.top, r.right, r.bottom);
            SelectObject(page, b);
            UnionRect(&changed, &changed, &r);
        }
        if (!IsRectEmpty(&changed)) {
            InvalidateRect(hwnd, &changed, FALSE);
            UpdateWindow(hwnd);
        }
        passesUs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }

    static LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM w, LPARAM l) {
        auto* self = reinterpret_cast<PlainPanel*>(GetWindowLongPtrW(h, GWLP_USERDATA));
        if (self != nullptr && msg == kPlainPass) {
            self->Pass();
            return 0;
        }
        if (self != nullptr && msg == WM_PAINT) {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(h, &ps);
            BitBlt(dc, ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right - ps.rcPaint.left,
                   ps.rcPaint.bottom - ps.rcPaint.top, self->page, ps.rcPaint.left, ps.rcPaint.top, SRCCOPY);
            EndPaint(h, &ps);
            return 0;
        }
        return DefWindowProcW(h, msg, w, l);
    }
};

double Median(std::vector<double> v) {
    if (v.empty()) return NAN;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// A thread of the "simulation" sends the passes, as the refresh thread does; `changing`: it
// writes every value anew under the lock before each.
std::vector<double> Run(PlainPanel& p, bool changing, int repeats, int passes) {
    std::vector<double> medians;
    for (int r = 0; r < repeats; ++r) {
        p.passesUs.clear();
        std::atomic<bool> done{false};
        std::thread sim([&] {
            for (int i = 0; i < passes; ++i) {
                if (changing) {
                    WaitForSingleObject(p.mutex, INFINITE);
                    for (double& v : p.values) v = v == 0 ? 1 : 0;
                    ReleaseMutex(p.mutex);
                }
                SendMessageW(p.hwnd, kPlainPass, 0, 0);
            }
            done = true;
        });
        while (!done) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
            MSG m;
            while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
        }
        sim.join();
        medians.push_back(Median(p.passesUs));
    }
    return medians;
}

}  // namespace

PlainPassFigures MeasurePlainPasses(int inView, int repeats, int passes) {
    PlainPanel p(inView);
    PlainPassFigures f;
    Run(p, false, 1, passes);  // the first draws every control once
    f.unchangedUs = Run(p, false, repeats, passes);
    f.changingUs = Run(p, true, repeats, passes);
    return f;
}

Spread RatioSpread(const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<double> r;
    for (size_t k = 0; k < std::min(a.size(), b.size()); ++k) r.push_back(a[k] / b[k]);
    return SpreadOf(r);
}

}  // namespace bench

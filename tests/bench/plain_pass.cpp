/*
 * Times refresh passes of a simple window of its own: values are copied from behind a mutex,
 * changed controls are drawn on an off-screen page, and the area they cover is copied to the
 * window. A second thread sends each pass as a message, so the drawing runs on the window's own
 * thread, which must pump messages meanwhile. The panel remembers what it last drew, so a pass
 * over unchanged values costs little more than the lock, the copy and the comparison. A new panel
 * therefore needs one untimed run first. Each repeat yields one median, and two such series can be
 * divided pair by pair.
 */
#include "tests/bench/plain_pass.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cwchar>
#include <thread>

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;
constexpr UINT kPlainPass = WM_USER + 40;
constexpr int kRow = 18, kTop = 55, kWidth = 204, kHeight = 506;
constexpr int kValueLeft = 60;  // where a value's text begins, beside its name

// A hexagonal segment between two points of a horizontal or vertical line, 2 * h thick.
void Segment(HDC dc, int x1, int y1, int x2, int y2, int h) {
    POINT p[6];
    // The ends must come in ascending order. From (10, 5) to (18, 5) with h = 2 the points are
    // (10, 5), (12, 3), (16, 3), (18, 5), (16, 7), (12, 7).
    if (y1 == y2)
        p[0] = {x1, y1}, p[1] = {x1 + h, y1 - h}, p[2] = {x2 - h, y1 - h}, p[3] = {x2, y1}, p[4] = {x2 - h, y1 + h},
        p[5] = {x1 + h, y1 + h};
    else
        p[0] = {x1, y1}, p[1] = {x1 + h, y1 + h}, p[2] = {x1 + h, y2 - h}, p[3] = {x1, y2}, p[4] = {x1 - h, y2 - h},
        p[5] = {x1 - h, y1 + h};
    Polygon(dc, p, 6);
}

// The window stores this object's address, so the object must not move, and one thread must
// create, pump and destroy it. The mutex guards values; shown, page and passesUs belong to the
// window's thread and need no lock.
struct PlainPanel {
    // Empty: each changed control drawn as an ellipse, whatever its kind. Else the kind of each
    // control in view, each drawn as its own picture.
    std::vector<Kind> kinds;
    std::vector<int> tops;
    HFONT font = CreateFontW(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"MS Sans Serif");
    HWND hwnd = nullptr;
    HANDLE mutex = CreateMutexW(nullptr, FALSE, nullptr);
    std::vector<double> values, shown;  // the simulation's, and what the page shows
    HDC page = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    HBRUSH lit = CreateSolidBrush(RGB(255, 0, 0)), dark = CreateSolidBrush(RGB(0xC0, 0xC0, 0xC0));
    std::vector<double> passesUs;

    // shown starts at -1 and values at 0, so the first pass finds every control changed. A
    // non-empty `drawn` needs at least inView entries.
    explicit PlainPanel(int inView, std::vector<Kind> drawn = {})
        : kinds(std::move(drawn)), values(inView, 0.0), shown(inView, -1.0) {
        // Row heights are indexed by the numeric value of Kind, so they must keep that
        // enumeration's order. Each top is the sum of the heights above it: without kinds 55, 73,
        // 91 and so on.
        static const int rowOf[Kinds] = {18, 31, 18, 18, 52};
        for (int k = 0, top = kTop; k < inView; ++k) {
            tops.push_back(top);
            top += kinds.empty() ? kRow : rowOf[kinds[static_cast<size_t>(k)]];
        }
        WNDCLASSW wc{};
        wc.lpfnWndProc = Proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"BenchPlainPass";
        // With a second panel in the process this call fails because the class exists, and the
        // window is then created from the class already registered.
        RegisterClassW(&wc);
        hwnd = CreateWindowW(L"BenchPlainPass", L"plain", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, kWidth, kHeight,
                             nullptr, nullptr, wc.hInstance, nullptr);
        // Until this is set, Proc finds a null pointer and leaves the messages sent during
        // creation to the default handler.
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        HDC dc = GetDC(hwnd);
        page = CreateCompatibleDC(dc);
        // Made from the window's DC: a bitmap compatible with the fresh memory DC would be
        // monochrome.
        bitmap = CreateCompatibleBitmap(dc, kWidth, kHeight);
        old = SelectObject(page, bitmap);
        SelectObject(page, font);
        SelectObject(page, GetStockObject(DC_PEN));
        SelectObject(page, GetStockObject(DC_BRUSH));
        ReleaseDC(hwnd, dc);
        RECT all{0, 0, kWidth, kHeight};
        FillRect(page, &all, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
        UpdateWindow(hwnd);
    }
    ~PlainPanel() {
        // The window goes first, so that no message reaches a half-destroyed panel. The bitmap
        // must be out of the DC before it is deleted, and the DC goes before the font still
        // selected in it.
        DestroyWindow(hwnd);
        SelectObject(page, old);
        DeleteObject(bitmap);
        DeleteDC(page);
        DeleteObject(lit);
        DeleteObject(dark);
        DeleteObject(font);
        CloseHandle(mutex);
    }

    void Pass() {
        const auto t0 = Clock::now();
        // Kept between passes so that a pass normally allocates nothing; resized because panels of
        // different sizes share it.
        thread_local std::vector<double> read;
        read.resize(values.size());
        // The lock covers only the copy, so the simulation never waits for drawing. The time spent
        // waiting here counts towards the pass.
        WaitForSingleObject(mutex, INFINITE);
        std::copy(values.begin(), values.end(), read.begin());
        ReleaseMutex(mutex);
        RECT changed{};
        for (size_t k = 0; k < read.size(); ++k) {
            if (read[k] == shown[k]) continue;
            shown[k] = read[k];
            RECT r;
            if (kinds.empty()) {
                r = RECT{5, kTop + static_cast<int>(k) * kRow, 22, kTop + static_cast<int>(k) * kRow + 17};
                FillRect(page, &r, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
                HGDIOBJ b = SelectObject(page, read[k] != 0 ? lit : dark);
                Ellipse(page, r.left, r.top, r.right, r.bottom);
                SelectObject(page, b);
            } else {
                r = DrawKind(k, read[k]);
            }
            UnionRect(&changed, &changed, &r);
        }
        // UpdateWindow has WM_PAINT handled before it returns, so the copy to the window falls
        // inside the measured time.
        if (!IsRectEmpty(&changed)) {
            InvalidateRect(hwnd, &changed, FALSE);
            UpdateWindow(hwnd);
        }
        passesUs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }

    // Control k's picture at value v, drawn the plain way, and its value's text beside its name
    // in the panel's font; returns what it covers.
    RECT DrawKind(size_t k, double v) {
        const int top = tops[k];
        const COLORREF back = RGB(0xC0, 0xC0, 0xC0), on = RGB(255, 0, 0);
        RECT covered{};
        wchar_t text[32];
        switch (kinds[k]) {
            case Led: {
                const RECT r{5, top, 22, top + 17};
                SetBkColor(page, back);
                // With ETO_OPAQUE and no text, this call just fills the rectangle with the
                // background colour.
                ExtTextOutW(page, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
                SetDCPenColor(page, RGB(0, 0, 0));
                SetDCBrushColor(page, v != 0 ? on : back);
                Ellipse(page, r.left + 1, r.top + 1, r.right - 1, r.bottom - 1);
                swprintf(text, 32, L"%ls", v != 0 ? L"on" : L"off");
                covered = r;
                break;
            }
            case Segments: {
                const RECT r{5, top, 25, top + 30};
                SetBkColor(page, back);
                ExtTextOutW(page, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
                static const int digits[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
                const int lit = digits[static_cast<int>(v) % 10];
                const int L = r.left + 4, R = r.left + 14, T = top + 4, M = top + 15, B = top + 26;
                const int seg[7][4] = {{L + 1, T, R - 1, T}, {R, T + 1, R, M - 1}, {R, M + 1, R, B - 1}, {L + 1, B, R - 1, B},
                                       {L, M + 1, L, B - 1}, {L, T + 1, L, M - 1}, {L + 1, M, R - 1, M}};
                // Bit i of the digit's mask lights seg[i]. Unlit segments are drawn too, in the
                // background colour, so every digit costs seven polygons.
                for (int i = 0; i < 7; ++i) {
                    const COLORREF c = (lit >> i) & 1 ? on : back;
                    SetDCPenColor(page, c);
                    SetDCBrushColor(page, c);
                    Segment(page, seg[i][0], seg[i][1], seg[i][2], seg[i][3], 2);
                }
                swprintf(text, 32, L"%d", static_cast<int>(v));
                covered = r;
                break;
            }
            default: {  // a bar: its sunken frame, its track and its fill
                const RECT r{23, top, 173, top + 17};
                DrawEdge(page, const_cast<RECT*>(&r), BDR_SUNKENOUTER, BF_RECT);
                RECT track{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
                SetBkColor(page, back);
                ExtTextOutW(page, 0, 0, ETO_OPAQUE, &track, nullptr, 0, nullptr);
                RECT fill = track;
                // The track is 148 pixels wide, so 0.5 fills 74. The clamp keeps the fill inside
                // the track, while the text below shows v as it is.
                fill.right = fill.left + static_cast<int>((track.right - track.left) * std::clamp(v, 0.0, 1.0));
                SetBkColor(page, RGB(0, 0xA0, 0));
                if (fill.right > fill.left) ExtTextOutW(page, 0, 0, ETO_OPAQUE, &fill, nullptr, 0, nullptr);
                swprintf(text, 32, L"%.4g V", v);
                covered = r;
                break;
            }
        }
        // The value's text, its old one wiped by the same call.
        const RECT value{kValueLeft + (kinds[k] == Bar ? 120 : 0), top, kWidth - 4, top + 13};
        SetBkColor(page, back);
        SetTextColor(page, RGB(0, 0, 0xFF));
        ExtTextOutW(page, value.left, value.top, ETO_OPAQUE | ETO_CLIPPED, &value, text,
                    static_cast<UINT>(wcslen(text)), nullptr);
        UnionRect(&covered, &covered, &value);
        return covered;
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

// Takes a copy, so the caller's order survives the sort. An even count gives the upper middle
// value: 1, 2, 3, 4 gives 3.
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
                    // Flipping between 0 and 1 makes every value differ from the one shown, so
                    // each pass redraws every control.
                    for (double& v : p.values) v = v == 0 ? 1 : 0;
                    ReleaseMutex(p.mutex);
                }
                // Returns only once the pass is finished, so passes never overlap and each repeat
                // records exactly `passes` times.
                SendMessageW(p.hwnd, kPlainPass, 0, 0);
            }
            done = true;
        });
        // This thread owns the window, so joining before `done` would deadlock with the sender.
        // The 5 ms limit lets the loop notice `done` when no further message arrives.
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

PlainPassFigures MeasurePlainPasses(int inView, int repeats, int passes, const std::vector<Kind>& kinds) {
    PlainPanel p(inView);
    PlainPassFigures f;
    Run(p, false, 1, passes);  // the first draws every control once
    f.unchangedUs = Run(p, false, repeats, passes);
    f.changingUs = Run(p, true, repeats, passes);
    // Without kinds, changingDrawnUs keeps its initial value. The drawn panel also gets a
    // discarded first run.
    if (!kinds.empty()) {
        PlainPanel drawn(static_cast<int>(kinds.size()), kinds);
        Run(drawn, false, 1, passes);
        f.changingDrawnUs = Run(drawn, true, repeats, passes);
    }
    return f;
}

// Pairs the series by position and ignores the longer one's tail: 10, 20 over 5, 8 gives 2 and
// 2.5.
Spread RatioSpread(const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<double> r;
    for (size_t k = 0; k < std::min(a.size(), b.size()); ++k) r.push_back(a[k] / b[k]);
    return SpreadOf(r);
}

}  // namespace bench

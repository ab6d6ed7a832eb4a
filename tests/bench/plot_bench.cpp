// What the plot window costs, measured in one run against plain floors: a refresh pass with eight
// traces plotted against the pass with none, one repaint of eight traces of 30 s against the same
// polylines drawn with GDI into a bitmap, and the history of eight plotted controls over half an
// hour against 8 x 90,000 samples of 16 bytes. Prints one table (Markdown). A benchmark: it
// asserts nothing.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "boundary/exports.h"
#include "boundary/module_state.h"
#include "hostkit/pump.h"
#include "hostkit/records.h"
#include "library/module.h"
#include "panel/fen_varnodelt.h"
#include "panel/plugin_object.h"
#include "run/aids/face_values.h"
#include "run/live_panel.h"
#include "run/plot/plot_window.h"
#include "run/visual_rec.h"
#include "tests/support/host.h"
#include "tests/support/siblings.h"

using namespace testhost;
using Clock = std::chrono::steady_clock;

namespace {

constexpr uint32_t kCompoLib = 100;
constexpr int kRounds = 7;

double Us(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }
struct TSpread {
    double min, median, max;
};
TSpread Spread(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2], v.back()};
}

// A panel of 40 LEDs and 10 bars opened in-process from a host's tables, as the DLL opens it.
struct TOpenPanel {
    HostWindow host;
    TestMath math;
    TestCompo compo;
    HostArray<TabLibDll> dll{3};
    HostArray<AComposant> comps;
    HostArray<double> params{200};
    varnodelt::TLivePanel* panel = nullptr;

    TOpenPanel() {
        varnodelt::ResetModule();
        HostWnd = host.Handle();
        MathLib = math.Module;
        NumLg = 9;
        dll[0] = Row(L"trilvane.dll", reinterpret_cast<uint64_t>(math.Module));
        dll[1] = Row(L"testcompo.dll", reinterpret_cast<uint64_t>(compo.Module), kCompoLib);
        dll[2] = Row(L"varnodelt.dll", reinterpret_cast<uint64_t>(ThisModule()), 0, 8);
        constexpr int n = 50;
        comps.Replace(n);
        for (uint16_t k = 0; k < n; ++k) {
            comps[k] = Component(kCompoLib, L"C", k, k);
            const auto visual = k < 40 ? Visual(0, 0, 0x0000FF) : Visual(0, 100);
            compo.Set(k, k < 40 ? KindLed : KindBar, &visual);
        }
        varnodelt::DoClick(reinterpret_cast<uint64_t>(host.Handle()), n, comps.Ref(), dll.Ref(), params.Ref());
        panel = static_cast<varnodelt::TLivePanel*>(FenVarnodelt);
    }
    ~TOpenPanel() {
        delete FenVarnodelt;
        hostkit::PumpUntil([] { return LiveRefreshThreads.load() == 0; }, 3000);
        varnodelt::ResetModule();
    }
    // One pass as the refresh thread asks for it, the values changed first; its time in us.
    double Pass(int i) {
        for (size_t k = 0; k < 50; ++k) comps[k].TypeRecCtrl = k < 40 ? (i + k) % 2 : (i * 7 + k) % 100;
        const auto t0 = Clock::now();
        SendMessageW(panel->Handle(), WM_AFF_MES, 0, 0);
        return Us(Clock::now() - t0);
    }
};

// Passes with none plotted and with eight (half out of view), alternating rounds; with eight,
// the plot's redraw at its own pace (its timer's tick and the paint) is timed beside it.
void PassRows(TOpenPanel& p) {
    std::vector<double> none, eight, eightPainted;
    p.panel->AM->Click();
    hostkit::PumpFor(100);
    for (int round = 0; round < kRounds; ++round) {
        for (int plotted : {0, 8}) {
            while (!p.panel->PlottedComponents().empty()) p.panel->Plot().Remove(p.panel->PlottedComponents().back());
            for (int k = 0; k < plotted; ++k) p.panel->PlotComponent(k < 4 ? k : 36 + k);
            std::vector<double> passes, painted;
            for (int i = 0; i < 200; ++i) {
                passes.push_back(p.Pass(i));
                // Every tenth pass, the window's own redraw once its pace timer comes: the tick
                // and the paint it asks for.
                if (plotted && i % 10 == 0) {
                    const HWND w = p.panel->Plot().Handle();
                    MSG m;
                    const auto until = Clock::now() + std::chrono::milliseconds(200);
                    while (!PeekMessageW(&m, w, WM_TIMER, WM_TIMER, PM_REMOVE) && Clock::now() < until)
                        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_TIMER);
                    if (m.message != WM_TIMER) continue;
                    const auto t0 = Clock::now();
                    DispatchMessageW(&m);
                    UpdateWindow(w);
                    painted.push_back(Us(Clock::now() - t0));
                }
            }
            (plotted ? eight : none).push_back(Spread(passes).median);
            if (plotted) eightPainted.push_back(Spread(painted).median);
        }
    }
    p.panel->AM->Click();
    hostkit::PumpFor(200);
    const TSpread a = Spread(none), b = Spread(eight), c = Spread(eightPainted);
    std::vector<double> ratios;
    for (int r = 0; r < kRounds; ++r) ratios.push_back(eight[r] / none[r]);
    const TSpread q = Spread(ratios);
    std::printf("| pass, 8 traces plotted (4 out of view) vs none | %.1f / %.1f / %.1f us | %.1f / %.1f / %.1f us | "
                "%.2f / %.2f / %.2f x | <= 1.2 x |\n",
                b.min, b.median, b.max, a.min, a.median, a.max, q.min, q.median, q.max);
    std::printf("| (the plot's redraw on its own timer, on the panel's thread, outside the pass) | %.0f / %.0f / %.0f us "
                "| | | |\n",
                c.min, c.median, c.max);
}

// One repaint of eight traces with 30 s in view (1,500 samples each) against 8 polylines of the
// same 1,500 points drawn with GDI into a bitmap of the window's size.
void RepaintRow(TOpenPanel& p) {
    varnodelt::THistory history;
    history.Start();
    varnodelt::TFaceValues face(*p.panel, p.panel->Components());
    varnodelt::TPlotWindow window(*p.panel, history, face);
    for (int k = 0; k < 8; ++k) window.Add(k < 4 ? k : 36 + k);
    const intptr_t traces[8] = {0, 1, 2, 3, 40, 41, 42, 43};
    for (int i = 1; i <= 1500; ++i) {
        history.BeginPass(i * 0.02);
        for (int k = 0; k < 8; ++k) history.Record(static_cast<uint32_t>(traces[k]), k < 4 ? (i / 37 + k) % 2 : std::sin(i * 0.01 * (k + 1)) * 50 + 50);
    }
    window.SetSpan(30);
    RECT client;
    GetClientRect(window.Handle(), &client);
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateCompatibleBitmap(screen, client.right, client.bottom);
    ReleaseDC(nullptr, screen);
    const HGDIOBJ oldBmp = SelectObject(mem, bmp);
    std::vector<std::vector<POINT>> lines(8, std::vector<POINT>(1500));
    for (int k = 0; k < 8; ++k)
        for (int i = 0; i < 1500; ++i)
            lines[k][i] = POINT{i * client.right / 1500, static_cast<LONG>(client.bottom / 2 + 100 * std::sin(i * 0.01 * (k + 1)))};
    // The plain way: one-pixel pens, every point of every trace.
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0x72, 0xB2));
    std::vector<double> product, floor, ratios;
    for (int round = 0; round < kRounds; ++round) {
        std::vector<double> a, b;
        for (int i = 0; i < 30; ++i) {
            auto t0 = Clock::now();
            RedrawWindow(window.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
            a.push_back(Us(Clock::now() - t0));
            t0 = Clock::now();
            PatBlt(mem, 0, 0, client.right, client.bottom, WHITENESS);
            const HGDIOBJ old = SelectObject(mem, pen);
            for (const auto& l : lines) Polyline(mem, l.data(), static_cast<int>(l.size()));
            SelectObject(mem, old);
            GdiFlush();
            b.push_back(Us(Clock::now() - t0));
        }
        product.push_back(Spread(a).median);
        floor.push_back(Spread(b).median);
        ratios.push_back(product.back() / floor.back());
    }
    DeleteObject(pen);
    SelectObject(mem, oldBmp);
    DeleteObject(bmp);
    DeleteDC(mem);
    const TSpread a = Spread(product), b = Spread(floor), q = Spread(ratios);
    std::printf("| one repaint, 8 traces x 30 s (1,500 points each), %ldx%ld | %.0f / %.0f / %.0f us | %.0f / %.0f / %.0f us "
                "| %.2f / %.2f / %.2f x | <= 2 x |\n",
                client.right, client.bottom, a.min, a.median, a.max, b.min, b.median, b.max, q.min, q.median, q.max);
}

// Eight plotted controls read at every pass for 30 minutes of 20 ms passes, and a ninth in view.
void MemoryRow() {
    varnodelt::THistory history;
    history.Start();
    for (uint32_t k = 0; k < 8; ++k) history.SetLong(k, true);
    const int passes = 30 * 60 * 50 + 500;  // past the half hour: the oldest dropped
    for (int i = 1; i <= passes; ++i) {
        history.BeginPass(i * 0.02);
        for (uint32_t k = 0; k < 8; ++k) history.Record(k, (i + k) % 100);
    }
    const double bound = 8.0 * 90'000 * 16;
    std::printf("| history of 8 plotted controls over 30 min at 20 ms | %zu B (rings %zu B) | %.0f B | %.3f x | <= 1.1 x |\n",
                history.Bytes(), history.RingBytes(), bound, history.Bytes() / bound);
}

}  // namespace

int main() {
    std::printf("Plot window (in-process panel of 40 LEDs and 10 bars; min / median / max of %d rounds)\n\n", kRounds);
    std::printf("| row | product | floor | ratio | target |\n|---|---:|---:|---:|---|\n");
    {
        TOpenPanel p;
        if (p.panel == nullptr) {
            std::printf("the panel did not open\n");
            return 1;
        }
        PassRows(p);
        RepaintRow(p);
    }
    MemoryRow();
    return 0;
}

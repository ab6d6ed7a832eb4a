// What the values on the panel's face cost (tools/bench.sh, not a test): the same panel's refresh
// passes, drawn to the screen, with the values shown and hidden in alternating blocks of one
// run, over LEDs, digits and bars whose received values change at every pass. Prints the medians
// and their ratio. In-process, so that the view can be switched between the blocks.
#include <windows.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <vector>

#include "boundary/module_state.h"
#include "hostkit/pump.h"
#include "library/module.h"
#include "panel/fen_varnodelt.h"
#include "panel/plugin_object.h"
#include "run/live_panel.h"
#include "run/presets/panel_layout.h"
#include "tests/support/host.h"
#include "tests/support/siblings.h"

using namespace testhost;

namespace {

constexpr int kComponents = 600;  // about ten screenfuls
constexpr int kRounds = 20, kPassesPerBlock = 25;
constexpr int kOpenings = 12;  // of each view
// The layouts the bench's openings keep, apart from the user's.
constexpr const wchar_t* kBenchLayouts = L"Software\\VarnodeltBench\\Layouts";

double Seconds(LARGE_INTEGER a, LARGE_INTEGER b) {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return static_cast<double>(b.QuadPart - a.QuadPart) / static_cast<double>(f.QuadPart);
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main() {
    varnodelt::ResetModule();
    varnodelt::TPanelLayoutKeeper::KeyPath = kBenchLayouts;
    RegDeleteTreeW(HKEY_CURRENT_USER, kBenchLayouts);
    HostWindow host;
    TestMath math;
    TestCompo compo;
    HostArray<TabLibDll> dll{3};
    HostArray<AComposant> comps{kComponents};
    HostArray<double> params{200};
    HostWnd = host.Handle();
    MathLib = math.Module;
    NumLg = 9;
    dll[0] = Row(L"trilvane.dll", reinterpret_cast<uint64_t>(math.Module));
    dll[1] = Row(L"testcompo.dll", reinterpret_cast<uint64_t>(compo.Module), 100);
    dll[2] = Row(L"varnodelt.dll", reinterpret_cast<uint64_t>(ThisModule()), 0, 8);
    const TTypeCompoDonVisual visuals[] = {Visual(0, 0, 0x0000FF), Visual(0, 0, 0x0000FF, 0, 0, true),
                                           Visual(0, 100, 0x00A000, 0, 0, false, L"V")};
    const uint8_t kinds[] = {KindLed, KindSegments, KindBar};
    for (int k = 0; k < kComponents; ++k) {
        comps[k] = Component(100, L"C", static_cast<uint16_t>(k), static_cast<uint16_t>(k));
        compo.Set(static_cast<uint16_t>(k), kinds[k % 3], &visuals[k % 3]);
    }
    DoClick(reinterpret_cast<uint64_t>(host.Handle()), kComponents, comps.Ref(), dll.Ref(), params.Ref());
    auto* panel = dynamic_cast<varnodelt::TLivePanel*>(FenVarnodelt);
    if (panel == nullptr) {
        std::fprintf(stderr, "no panel\n");
        return 1;
    }
    PumpFor(300);

    // Every pass, new values: each LED toggles, each digit steps, each bar's value moves.
    int pass = 0;
    auto newValues = [&] {
        ++pass;
        for (int k = 0; k < kComponents; ++k) {
            const int v = pass + k;
            comps[k].TypeRecCtrl = k % 3 == 0   ? v % 2
                                   : k % 3 == 1 ? std::bit_cast<double>(uint64_t{v % 2 ? 0x06u : 0x3Fu})
                                                : 12.345 + (v % 97) * 0.731;
        }
    };
    std::vector<double> shown, hidden, shownPaint, hiddenPaint;
    for (int round = 0; round < kRounds; ++round) {
        for (const bool values : {true, false}) {
            panel->ApplyView({4, values});
            for (int p = 0; p < kPassesPerBlock + 2; ++p) {
                newValues();
                LARGE_INTEGER t0, t1, t2;
                QueryPerformanceCounter(&t0);
                SendMessageW(panel->Handle(), WM_AFF_MES, 0, 0);
                QueryPerformanceCounter(&t1);
                UpdateWindow(panel->Handle());
                QueryPerformanceCounter(&t2);
                if (p < 2) continue;
                (values ? shown : hidden).push_back(Seconds(t0, t2) * 1e6);
                (values ? shownPaint : hiddenPaint).push_back(Seconds(t1, t2) * 1e6);
            }
        }
    }
    std::vector<platform::TControl*> inView;
    panel->ControlsInView(inView);
    const double on = Median(shown), off = Median(hidden);
    std::printf("Values on the face (%d components, %zu controls in view, %zu passes each, drawn):\n\n",
                kComponents, inView.size(), shown.size());
    std::printf("| pass and paint with values (median) | with them hidden (median) | ratio (target <= 1.1) | "
                "of which the paint: with / hidden |\n");
    std::printf("|---|---|---|---|\n");
    std::printf("| %.1f us | %.1f us | %.3f | %.1f us / %.1f us |\n", on, off, off > 0 ? on / off : 0.0,
                Median(shownPaint), Median(hiddenPaint));

    // Openings: each close keeps the view that the next opening restores before it shows.
    std::vector<double> openShown, openHidden;
    for (int k = 0; k <= 2 * kOpenings; ++k) {
        const bool nextValues = k % 2 == 0;  // what the next opening finds
        panel->ApplyView({4, nextValues});
        panel->Close();
        if (!PumpUntil([] { return FenVarnodelt == nullptr; }, 3000)) {
            std::fprintf(stderr, "the panel did not close\n");
            return 1;
        }
        if (k == 2 * kOpenings) break;
        LARGE_INTEGER t0, t1;
        QueryPerformanceCounter(&t0);
        DoClick(reinterpret_cast<uint64_t>(host.Handle()), kComponents, comps.Ref(), dll.Ref(), params.Ref());
        panel = dynamic_cast<varnodelt::TLivePanel*>(FenVarnodelt);
        if (panel == nullptr) {
            std::fprintf(stderr, "no panel\n");
            return 1;
        }
        UpdateWindow(panel->Handle());
        QueryPerformanceCounter(&t1);
        if (panel->View().valuesOnFace != nextValues) {
            std::fprintf(stderr, "the kept view was not restored\n");
            return 1;
        }
        (nextValues ? openShown : openHidden).push_back(Seconds(t0, t1) * 1e3);
        PumpFor(50);
    }
    const double openOn = Median(openShown), openOff = Median(openHidden);
    std::printf("\n| opening, drawn, with values (median) | with them hidden, kept so by the last close (median) | "
                "ratio (target <= 1.1) | openings each |\n");
    std::printf("|---|---|---|---|\n");
    std::printf("| %.2f ms | %.2f ms | %.3f | %zu |\n", openOn, openOff, openOff > 0 ? openOn / openOff : 0.0,
                openShown.size());
    RegDeleteTreeW(HKEY_CURRENT_USER, kBenchLayouts);
    varnodelt::ResetModule();
    return 0;
}

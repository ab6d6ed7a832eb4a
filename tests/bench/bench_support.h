// What the benchmark's parts share: clocks and spreads, the process's committed memory, the mix of
// components and a panel of them opened through varnodelt.dll as a host opens it.
#pragma once

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cwchar>
#include <functional>
#include <vector>

#include "hostkit/picture.h"
#include "tests/support/host.h"
#include "tests/support/plugin.h"
#include "tests/support/siblings.h"

namespace bench {

using Clock = std::chrono::steady_clock;
using namespace testhost;

constexpr int kClientHeight = 506;
constexpr int kFirstTop = 55;

inline double Us(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

// Committed private memory of the process, from its address space (Wine leaves the usual
// counter at zero).
inline long long PrivateBytes() {
    long long total = 0;
    MEMORY_BASIC_INFORMATION m;
    for (char* p = nullptr; VirtualQuery(p, &m, sizeof m) == sizeof m; p = static_cast<char*>(m.BaseAddress) + m.RegionSize) {
        if (m.State == MEM_COMMIT && m.Type == MEM_PRIVATE) total += static_cast<long long>(m.RegionSize);
        if (reinterpret_cast<uintptr_t>(p) > (uintptr_t{1} << 47)) break;
    }
    return total;
}

// A plot of the benchmark's: a white page, texts in the system's GUI font on no background, lines
// in the DC pen, then what `draw` adds.
inline hostkit::TPicture RenderPlot(int w, int h, const std::function<void(HDC)>& draw) {
    return hostkit::RenderPicture(w, h, [&](HDC dc) {
        RECT all{0, 0, w, h};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        SetBkMode(dc, TRANSPARENT);
        SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        SelectObject(dc, GetStockObject(DC_PEN));
        draw(dc);
    });
}

// Repeats of one figure: the least, the middle and the most.
struct Spread {
    double Min = NAN, Median = NAN, Max = NAN;
};
inline Spread SpreadOf(std::vector<double> v) {
    if (v.empty()) return {};
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2], v.back()};
}

// The mix of components: LED, digit, bar, check box, dial, again and again.
enum Kind { Led, Segments, Bar, Box, Dial, Kinds };
inline const uint8_t kKindCodes[Kinds] = {KindLed, KindSegments, KindBar, KindCheckBox, KindDial};
inline TTypeCompoDonVisual KindVisual(int kind) {
    const TTypeCompoDonVisual visuals[Kinds] = {Visual(0, 0, 0xFF), Visual(0, 0, 0xFF, 0, 0, true), Visual(10, 50),
                                                Visual(0, 0), Visual(0, 50, 0, 0, 0.5, false, L"V")};
    return visuals[kind];
}

// The host's tables for `components` of the mix, with the bench's component library set to it.
struct Circuit {
    explicit Circuit(int components) : Components(components), comps(static_cast<size_t>(components)) {
        compo = LoadLibraryW(L"benchcompo.dll");
        using SetFn = void (*)(int, const uint8_t*, const TTypeCompoDonVisual*);
        auto set = reinterpret_cast<SetFn>(reinterpret_cast<void*>(GetProcAddress(compo, "BenchCompoSet")));
        TTypeCompoDonVisual visuals[Kinds];
        for (int k = 0; k < Kinds; ++k) visuals[k] = KindVisual(k);
        set(Kinds, kKindCodes, visuals);
        for (int k = 0; k < components; ++k)
            comps[k] = Component(100, L"C", static_cast<uint16_t>(k), static_cast<uint16_t>(k));
    }
    ~Circuit() { FreeLibrary(compo); }
    Circuit(const Circuit&) = delete;
    Circuit& operator=(const Circuit&) = delete;

    int Components;
    HostWindow host;
    TestMath math;
    HMODULE compo = nullptr;
    HostArray<AComposant> comps;
    HostArray<double> params{100};
};

struct UtilLogVtbl {
    HRESULT(STDMETHODCALLTYPE* QueryInterface)(void*, const GUID*, void**);
    ULONG(STDMETHODCALLTYPE* AddRef)(void*);
    ULONG(STDMETHODCALLTYPE* Release)(void*);
    void(STDMETHODCALLTYPE* DoClick)(void*, uint64_t, uint16_t, PTAc*, TabDll*, PTPa*, const wchar_t*);
};

// The panel's window among the thread's, or none.
inline HWND FindPanel(HWND host) {
    struct Find {
        HWND host, found;
    } f{host, nullptr};
    EnumThreadWindows(GetCurrentThreadId(), [](HWND w, LPARAM p) -> BOOL {
        auto* f = reinterpret_cast<Find*>(p);
        wchar_t cls[64] = {};
        GetClassNameW(w, cls, 64);
        if (w != f->host && IsWindowVisible(w) && wcscmp(cls, L"VarnodeltPlatformForm") == 0) {
            f->found = w;
            return FALSE;
        }
        return TRUE;
    }, reinterpret_cast<LPARAM>(&f));
    return f.found;
}

// A panel of the circuit opened as a host opens it: ZOzavoza, CreatePlugin, DoClick and the first
// paint, timed together (OpenUs); the library loaded before the clock starts. Closed at the end.
struct OpenPanel {
    explicit OpenPanel(Circuit& c) : circuit(c) {
        dll[0] = Row(L"trilvane.dll", reinterpret_cast<uint64_t>(c.math.Module));
        dll[1] = Row(L"benchcompo.dll", reinterpret_cast<uint64_t>(c.compo), 100);
        dll[2] = Row(L"Varnodelt.dll", reinterpret_cast<uint64_t>(plugin.Module), 0, 8);
        const uint64_t host = reinterpret_cast<uint64_t>(c.host.Handle());
        const long long m0 = PrivateBytes();
        const auto t0 = Clock::now();
        plugin.ZOzavoza(host, host, 9, dll.Ref());
        plugin.CreatePlugin(reinterpret_cast<IUtilLog**>(&object));
        const auto& v = **static_cast<const UtilLogVtbl**>(object);
        v.DoClick(object, host, static_cast<uint16_t>(c.Components), c.comps.Ref(), dll.Ref(), c.params.Ref(), nullptr);
        Panel = FindPanel(c.host.Handle());
        if (Panel) UpdateWindow(Panel);
        OpenUs = Us(Clock::now() - t0);
        Bytes = PrivateBytes() - m0;
    }
    ~OpenPanel() {
        if (Panel) SendMessageW(Panel, WM_CLOSE, 0, 0);
        PumpFor(50);
        (**static_cast<const UtilLogVtbl**>(object)).Release(object);
    }
    OpenPanel(const OpenPanel&) = delete;
    OpenPanel& operator=(const OpenPanel&) = delete;

    Circuit& circuit;
    Plugin plugin;
    HostArray<TabLibDll> dll{4};
    void* object = nullptr;
    HWND Panel = nullptr;
    double OpenUs = 0;
    long long Bytes = 0;  // committed by the opening
};

}  // namespace bench

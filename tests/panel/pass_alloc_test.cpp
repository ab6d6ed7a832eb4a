// What a refresh pass allocates from the general heap when nothing changed: nothing. Every
// allocation of this test program is counted (the panel is linked into it).
#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/controls/led.h"
#include "run/live_panel.h"
#include "tests/panel/panel_fixture.h"

namespace {
std::atomic<long long> g_allocations{0};
}  // namespace

void* operator new(size_t size) {
    ++g_allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t size) { return ::operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

using namespace testhost;

namespace {

class PassAllocations : public PanelTest {};

TEST_F(PassAllocations, APassWithNothingChangedAllocatesNothingPlottedOrNot) {
    constexpr int kCount = 200;
    for (int k = 0; k < kCount; ++k) Add(k % 2 ? KindBar : KindLed, k % 2 ? Visual(0, 100) : Visual(0, 0, 0x0000FF));
    const long long atStart = g_allocations.load();
    auto* panel = static_cast<varnodelt::TLivePanel*>(Open());
    ASSERT_GT(g_allocations.load(), atStart) << "the counting allocator is not the one in use";
    for (int k = 0; k < kCount; ++k) comps[k].TypeRecCtrl = k % 2 ? k % 100 : 1;
    panel->AM->Click();
    PumpFor(100);
    for (const bool plotted : {false, true}) {
        if (plotted) {
            panel->PlotComponent(kCount - 1);  // out of view
            panel->PlotComponent(1);           // in view
            PumpFor(100);
        }
        // The first passes find the controls and show them; the history's rings grow from its own heap.
        for (int i = 0; i < 20; ++i) SendMessageW(panel->Handle(), WM_AFF_MES, 0, 0);
        const long long before = g_allocations.load();
        for (int i = 0; i < 100; ++i) SendMessageW(panel->Handle(), WM_AFF_MES, 0, 0);
        EXPECT_EQ(g_allocations.load() - before, 0) << (plotted ? "plotted" : "none plotted");
    }
    // Something changed: the pass shows it (and may allocate for it).
    comps[0].TypeRecCtrl = 0;
    SendMessageW(panel->Handle(), WM_AFF_MES, 0, 0);
    EXPECT_FALSE(ControlOf<platform::TLed>(*panel, 0)->Status());
    panel->AM->Click();
    PumpFor(100);
}

}  // namespace

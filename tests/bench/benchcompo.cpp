// The bench's component library: the answer of each kind for RNumCompo modulo the kinds, set once,
// and nothing recorded, so that construction is measured without the library's own cost.
#include <windows.h>

#include "boundary/host_records.h"

using namespace varnodelt;

namespace {
uint8_t g_kinds[8];
TTypeCompoDonVisual g_descriptions[8];
int g_count = 1;
}  // namespace

extern "C" {

__declspec(dllexport) uint8_t TypeCompoVisual(AComposant* component, TTypeCompoDonVisual* description, PTPa*) {
    const int k = component->RNumCompo % g_count;
    *description = g_descriptions[k];
    return g_kinds[k];
}

__declspec(dllexport) void BenchCompoSet(int count, const uint8_t* kinds, const TTypeCompoDonVisual* descriptions) {
    g_count = count < 1 ? 1 : count > 8 ? 8 : count;
    for (int k = 0; k < g_count; ++k) {
        g_kinds[k] = kinds[k];
        g_descriptions[k] = descriptions[k];
    }
}

}  // extern "C"

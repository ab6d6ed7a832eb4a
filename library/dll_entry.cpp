// The DLL's entry points: the exports by name (see varnodelt.def) and the process notifications.
// Every export runs on the host's thread that calls it; what it is given stays the host's. Only
// CreatePlugin may reach out (it releases the object it replaces, perhaps the host's own).
#include <windows.h>

#include "boundary/exports.h"
#include "boundary/guard.h"
#include "library/module.h"
#include "panel/plugin_object.h"

using namespace varnodelt;

extern "C" {

void Identity(uint8_t* d1, int32_t c1, uint8_t* d2, int32_t c2, uint8_t* d3, int32_t c3, uint8_t* d4,
              int32_t c4, uint8_t* d5, int32_t c5) {
    uint8_t* const destinations[5] = {d1, d2, d3, d4, d5};
    const int32_t capacities[5] = {c1, c2, c3, c4, c5};
    GuardedLocal([&] { varnodelt::Identity(destinations, capacities); });
}

uint16_t GetTypOp() {
    return GuardedLocal([] { return varnodelt::GetTypOp(); });
}

void GetParam(wchar_t* text, int32_t capacity, uint64_t* bitmap, uint16_t lang) {
    GuardedLocal([&] { varnodelt::GetParam(text, capacity, bitmap, lang); });
}

void SupImage(uint64_t* bitmap) {
    GuardedLocal([&] { varnodelt::SupImage(bitmap); });
}

void ZOzavoza(uint64_t appWindow, uint64_t mainWindow, uint16_t lang, TabDll* table) {
    GuardedLocal([&] { varnodelt::ZOzavoza(appWindow, mainWindow, lang, table); });
}

uint8_t CopyParam(PTPa* parameters, int32_t index) {
    return GuardedLocal([&] { return varnodelt::CopyParam(parameters, index); });
}

IUtilLog** CreatePlugin(IUtilLog** plugin) {
    return Guarded([&] { return varnodelt::CreatePlugin(plugin); });
}

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
    // Under the loader lock: nothing here waits for another thread. Panels and refresh threads
    // hold module references, so at a FreeLibrary detach none is left. At process exit (reserved
    // set) the other threads were ended wherever they were, perhaps holding a lock of the heap or
    // of the window manager that a reset would wait for: the process's end frees everything.
    if (reason == DLL_PROCESS_DETACH && reserved != nullptr) return TRUE;
    if (reason == DLL_PROCESS_ATTACH || reason == DLL_PROCESS_DETACH) ResetModule();
    return TRUE;
}

}  // extern "C"

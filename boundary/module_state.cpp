/*
 * Defines the state that the exports, the host messages and the panel share, and returns it to its
 * starting values on request.
 */
#include "boundary/module_state.h"

#include "platform/module/entry.h"

namespace varnodelt {

uint16_t NumLg = 0;
HWND HostWnd = nullptr;
HMODULE MathLib = nullptr;
int32_t RunState = 0;
uint16_t CompoCount = 0;
TableRef<AComposant> RefAc;
TableRef<TabLibDll> RefDll;
TableRef<double> RefPa;
int32_t OwnRow = -1;
int32_t ParamIndex = 0;
int32_t PanelControlCount = 0;
HANDLE MathMutex = nullptr;
OwnDynArray<TTypeCompoDonVisual> TabVisu;

HMODULE ThisModule() { return platform::ThisModule(); }

// These values must stay equal to the initialisers above. MathMutex is only forgotten, while
// TabVisu.Clear frees its block.
void ResetBoundaryState() {
    NumLg = 0;
    HostWnd = nullptr;
    MathLib = nullptr;
    RunState = 0;
    CompoCount = 0;
    RefAc = {};
    RefDll = {};
    RefPa = {};
    OwnRow = -1;
    ParamIndex = 0;
    PanelControlCount = 0;
    MathMutex = nullptr;
    TabVisu.Clear();
}

}  // namespace varnodelt

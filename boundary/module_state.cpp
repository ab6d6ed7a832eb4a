#include "boundary/module_state.h"

namespace varnodelt {

uint16_t NumLg = 0;
HWND HostWnd = nullptr;
HMODULE MathLib = nullptr;
int32_t RunState = 0;
uint16_t CompoCount = 0;
TableRef<AComposant> RefAc;
TableRef<TabLibDll> RefDll;
TableRef<double> RefPa;
TFenVarnodelt* FenVarnodelt = nullptr;
int32_t OwnRow = -1;
int32_t ParamIndex = 0;
int32_t PanelControlCount = 0;
HANDLE MathMutex = nullptr;
OwnDynArray<TTypeCompoDonVisual> TabVisu;
TVisualRec* RefreshThread = nullptr;

HMODULE ThisModule() {
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&ThisModule), &module);
    return module;
}

void DllDetach(DWORD reason) {
    if (reason == DLL_PROCESS_DETACH) RunState = 0;
}

}  // namespace varnodelt

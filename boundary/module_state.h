// The library's module-wide state: one instance per loaded library, read and written without
// locks from the host's thread only (the refresh thread never touches it).
#pragma once

#include <windows.h>

#include <cstdint>

#include "boundary/host_tables.h"
#include "boundary/own_array.h"

namespace varnodelt {

extern uint16_t NumLg;          // the host's language; LangStr replaces an unaccepted one by 9
extern HWND HostWnd;            // target of every host message
extern HMODULE MathLib;         // the maths library, from the host's plug-in table
extern int32_t RunState;        // 1 while a run started from the panel is on
extern uint16_t CompoCount;     // components handed to DoClick
extern TableRef<AComposant> RefAc;   // the host's PTAc variable
extern TableRef<TabLibDll> RefDll;   // the host's TabDll variable
extern TableRef<double> RefPa;       // the host's PTPa variable
extern int32_t OwnRow;          // own row of the plug-in table; -1 not looked for, 0 none usable
extern int32_t ParamIndex;      // own element of the parameter array
extern int32_t PanelControlCount;
extern HANDLE MathMutex;        // from the maths library's MathLock; never closed here
extern OwnDynArray<TTypeCompoDonVisual> TabVisu;  // one description per component

// TabVisu as a checked table.
inline TableRef<TTypeCompoDonVisual> Visu() { return TableRef<TTypeCompoDonVisual>(TabVisu.Variable()); }

// The module that holds this code (the DLL, or a test program that links the code directly).
HMODULE ThisModule();

// Every value above back to what a freshly loaded library has (TabVisu emptied). The layers
// above have their own, and the library's entry resets them all at once (ResetModule).
void ResetBoundaryState();

}  // namespace varnodelt

// The exports' steps, as C++ functions that signal a range error with platform::ERangeError.
// The DLL's entry points (library/dll_entry.cpp) wrap them so that no C++ exception leaves the library.
#pragma once

#include "boundary/host_records.h"

namespace varnodelt {

void Identity(uint8_t* const destinations[5], const int32_t capacities[5]);
uint16_t GetTypOp();
void GetParam(wchar_t* text, int32_t capacity, uint64_t* bitmap, uint16_t lang);
void SupImage(uint64_t* bitmap);
void ZOzavoza(uint64_t appWindow, uint64_t mainWindow, uint16_t lang, TabDll* table);
uint8_t CopyParam(PTPa* parameters, int32_t index);

}  // namespace varnodelt

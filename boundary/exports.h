// The exports' steps, as C++ functions that signal a range error with platform::ERangeError.
// The DLL's entry points (library/dll_entry.cpp) wrap them so that no C++ exception leaves the library.
#pragma once

#include "boundary/host_records.h"

namespace varnodelt {

// Each runs on the host's thread that calls the export. Every buffer, table and variable passed
// stays the host's; only what is named is written.

// Writes the five counted texts into the host's buffers, each within its capacity.
void Identity(uint8_t* const destinations[5], const int32_t capacities[5]);
uint16_t GetTypOp();
// Writes text 1 into `text` (capacity in characters, zero included); the new bitmap in `*bitmap`
// becomes the host's, to be deleted with SupImage.
void GetParam(wchar_t* text, int32_t capacity, uint64_t* bitmap, uint16_t lang);
// Deletes the host's bitmap and clears its variable.
void SupImage(uint64_t* bitmap);
// Keeps the windows and the maths library's handle (all the host's, never closed here); writes
// Divers of the own rows of the host's table.
void ZOzavoza(uint64_t appWindow, uint64_t mainWindow, uint16_t lang, TabDll* table);
// Writes RunState into element `index` of the host's array.
uint8_t CopyParam(PTPa* parameters, int32_t index);

}  // namespace varnodelt

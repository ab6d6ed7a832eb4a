// The exports' steps, as C++ functions that signal a range error with platform::ERangeError.
// The DLL's entry points (library/dll_entry.cpp) wrap them so that no C++ exception leaves the library.
#pragma once

#include "boundary/host_records.h"

namespace varnodelt {

// Each runs on the host's thread that calls the export and takes no lock (MathMutex neither).
// Every buffer, table and variable passed stays the host's; only what is named is written.

// Writes the five counted texts into the host's buffers, each within its capacity. Any thread,
// any time after loading; keeps nothing.
void Identity(uint8_t* const destinations[5], const int32_t capacities[5]);
// Any thread, any time; a constant.
uint16_t GetTypOp();
// Writes text 1 into `text` (capacity in characters, zero included); the new bitmap in `*bitmap`
// becomes the host's, to be deleted with SupImage. Sets NumLg, the next text lookup's language.
void GetParam(wchar_t* text, int32_t capacity, uint64_t* bitmap, uint16_t lang);
// Deletes the host's bitmap (one the library handed out) and clears its variable. Any thread.
void SupImage(uint64_t* bitmap);
// Keeps the windows and the maths library's handle (all the host's, never closed here); writes
// Divers of the own rows of the host's table, read during the call only. Before the first
// DoClick, on the host's thread that runs its message loop.
void ZOzavoza(uint64_t appWindow, uint64_t mainWindow, uint16_t lang, TabDll* table);
// Writes RunState into element `index` of the host's array. Any thread: RunState is a plain
// 32-bit value the panel's thread writes.
uint8_t CopyParam(PTPa* parameters, int32_t index);

}  // namespace varnodelt

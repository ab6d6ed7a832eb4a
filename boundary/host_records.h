// What the host, its component libraries, this library, its tests and the demo share across the
// boundary: the plain layouts (host_layouts.h), the functions of the sibling libraries, the
// plug-in object and the exports. Each is declared once, here or there.
#pragma once

#include <windows.h>
#include <unknwn.h>

#include <cstdint>

#include "boundary/host_layouts.h"

namespace varnodelt {

static_assert(std::is_same_v<HostChar, wchar_t>, "host texts are the system's wide texts");

// ---------------------------------------------------------------------------------------------
// Functions of the sibling libraries, found by name with GetProcAddress (x64 calling convention).
// FloatToStrElc: writes the value's text, zero-terminated, at most `capacity` code units with the
// terminator, into the caller's buffer (the library's). Called on the panel's thread, never with
// MathMutex held.
using FloatToStrElcFn = void (*)(double value, wchar_t* buffer, int32_t capacity);
// MathLock: the mutex that guards the components' live values; valid while the panel exists,
// the maths library's (never closed here). Called on the panel's thread during construction.
using MathLockFn = uint64_t (*)();
// TypeCompoVisual: the component (a copy), the description to fill, the host's PTPa variable.
// Returns the kind (1..5; anything else means no control). Called on the panel's thread during
// construction, no lock held; the copy and the description are the library's.
using TypeCompoVisualFn = uint8_t (*)(AComposant* component, TTypeCompoDonVisual* description,
                                      PTPa* parameters);

// ---------------------------------------------------------------------------------------------
// The plug-in object. COM layout: QueryInterface, AddRef, Release, then DoClick, Caption, Bitmap.
// Its interface identifier is all zeros; QueryInterface also answers IUnknown. AddRef, Release
// and QueryInterface: any thread, no lock (an atomic count); the Release to 0 frees the object.
struct IUtilLog : public IUnknown {
    // Opens the panel for the host's tables: H the host's application window, i the number of
    // components, A/TBDll/Parm the addresses of the host's PTAc, TabDll and PTPa variables.
    // LPElNam is accepted and never read. The thread that opens the panel becomes the panel's
    // and must run a message loop; from another thread it brings the open panel forward. No
    // lock; MathMutex is taken later by the panel's handlers, never across a host message. The
    // tables stay the host's; the panel reads them through those variables.
    virtual void STDMETHODCALLTYPE DoClick(uint64_t H, uint16_t i, PTAc* A, TabDll* TBDll, PTPa* Parm,
                                           const wchar_t* LPElNam) = 0;
    // "Varnodelt"; owned by the object, valid while it lives. Any thread, no lock.
    virtual const wchar_t* STDMETHODCALLTYPE Caption() = 0;
    // The tool's picture; the host has it deleted with SupImage, the object never deletes it.
    // Any thread, no lock.
    virtual uint64_t STDMETHODCALLTYPE Bitmap() = 0;
};

// ---------------------------------------------------------------------------------------------
// The exports, by name, undecorated. A "reference" is the address of the caller's variable.
// Each runs on the caller's thread with the caller's floating-point state kept. A range error
// inside an export or a method of the plug-in object raises EXCEPTION_ARRAY_BOUNDS_EXCEEDED to
// the caller after the call has abandoned its remaining steps; any other failure (no memory, a
// window or thread the system refused, an owner that is not a window) raises kFailureException
// the same way, having left nothing of its work behind. Both are continuable.
constexpr DWORD kFailureException = 0xE0560001;  // application-defined: customer bit set

extern "C" {
// Five counted 8-bit texts (byte 0 the length), each with its capacity (low 8 bits count).
using IdentityFn = void (*)(uint8_t* description, int32_t c1, uint8_t* author, int32_t c2,
                            uint8_t* version, int32_t c3, uint8_t* web, int32_t c4, uint8_t* name,
                            int32_t c5);
using GetTypOpFn = uint16_t (*)();  // always 9
// Text 1 into `text` (capacity in characters, zero included) and a new PARAM bitmap.
using GetParamFn = void (*)(wchar_t* text, int32_t capacity, uint64_t* bitmap, uint16_t lang);
using SupImageFn = void (*)(uint64_t* bitmap);  // deletes the bitmap, then the variable := 0
// The host's windows and language; finds the maths library and marks the own row (Divers 2).
using ZOzavozaFn = void (*)(uint64_t appWindow, uint64_t mainWindow, uint16_t lang, TabDll* table);
using CopyParamFn = uint8_t (*)(PTPa* parameters, int32_t index);  // RunState into [index]
// A new object (count 1 in the host's variable) and a new IMAGE0 picture; any thread, no lock.
using CreatePluginFn = IUtilLog** (*)(IUtilLog** plugin);
}

}  // namespace varnodelt

// The maths library of the demo: number texts for the panel's dials and the mutex that guards
// the components' live values between the simulation and the panel.
#include <windows.h>

#include <cstdint>

#include "demo/trilvane/elc_format.h"

extern "C" {

void FloatToStrElc(double value, wchar_t* buffer, int32_t capacity) {
    trilvane::WriteElcText(value, buffer, capacity);
}

uint64_t MathLock() {
    // One mutex for the whole process, made by the first caller (thread-safe static), never
    // closed: holders may use it until the process ends.
    static const HANDLE mutex = CreateMutexW(nullptr, FALSE, nullptr);
    return reinterpret_cast<uint64_t>(mutex);
}

}  // extern "C"

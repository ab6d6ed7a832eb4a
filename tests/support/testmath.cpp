// A maths library for the tests: FloatToStrElc and MathLock as the panel finds them by name,
// each present or not by build (TESTMATH_NO_FLOAT, TESTMATH_NO_LOCK), with answers a test sets;
// either may raise a structured exception instead, and reports the floating-point state it last
// ran under.
#include <windows.h>
#include <xmmintrin.h>

#include <cstdint>
#include <cwchar>
#include <string>

namespace {
std::wstring g_text = L"1k";   // what FloatToStrElc writes; empty: the value in %g
int g_fill = 0;                // > 0: fill that many units without a terminating zero
int g_calls = 0;
double g_lastValue = 0;
int32_t g_lastCapacity = 0;
bool g_sawZeroedBuffer = true;
HANDLE g_mutex = nullptr;
int g_lockCalls = 0;
int g_floatFault = 0, g_lockFault = 0;

// 1: an access violation; 2: a RaiseException of the library's own; 3: 0/0, which traps only
// where the caller's state unmasks invalid operations.
void Raise(int fault) {
    volatile int* volatile nowhere = nullptr;
    if (fault == 1) *nowhere = 1;
    if (fault == 2) RaiseException(0xE0BADA55, 0, 0, nullptr);
    volatile double zero = 0.0;
    if (fault == 3) zero = zero / zero;
}

// The floating-point control state FloatToStrElc (0) and MathLock (1) last ran under.
uint32_t g_seenMxcsr[2] = {};
uint16_t g_seenX87[2] = {};
void See(int function) {
    g_seenMxcsr[function] = _mm_getcsr();
    asm volatile("fnstcw %0" : "=m"(g_seenX87[function]));
}
}  // namespace

extern "C" {

#ifndef TESTMATH_NO_FLOAT
__declspec(dllexport) void FloatToStrElc(double value, wchar_t* buffer, int32_t capacity) {
    ++g_calls;
    See(0);
    Raise(g_floatFault);
    g_lastValue = value;
    g_lastCapacity = capacity;
    for (int32_t k = 0; k < capacity; ++k)
        if (buffer[k] != 0) g_sawZeroedBuffer = false;
    if (g_fill > 0) {
        for (int k = 0; k < g_fill && k < capacity; ++k) buffer[k] = L'0' + k % 10;
        return;
    }
    std::wstring text = g_text;
    if (text.empty()) {
        wchar_t tmp[64];
        swprintf(tmp, 64, L"%g", value);
        text = tmp;
    }
    const size_t n = text.size() < static_cast<size_t>(capacity) ? text.size() : capacity - 1;
    wmemcpy(buffer, text.data(), n);
    buffer[n] = 0;
}
#endif

#ifndef TESTMATH_NO_LOCK
__declspec(dllexport) uint64_t MathLock() {
    ++g_lockCalls;
    See(1);
    Raise(g_lockFault);
    if (g_mutex == nullptr) g_mutex = CreateMutexW(nullptr, FALSE, nullptr);
    return reinterpret_cast<uint64_t>(g_mutex);
}
#endif

// What the tests set and read.
__declspec(dllexport) void TestMathSetText(const wchar_t* text, int fill) {
    g_text = text;
    g_fill = fill;
}
__declspec(dllexport) int TestMathCalls(double* lastValue, int32_t* lastCapacity, bool* zeroedBuffers) {
    if (lastValue) *lastValue = g_lastValue;
    if (lastCapacity) *lastCapacity = g_lastCapacity;
    if (zeroedBuffers) *zeroedBuffers = g_sawZeroedBuffer;
    return g_calls;
}
// The MXCSR (the return) and x87 control word FloatToStrElc (function 1) or MathLock (2) last ran
// under.
__declspec(dllexport) uint32_t TestMathSeenState(int function, uint16_t* x87) {
    if (x87) *x87 = g_seenX87[function == 1 ? 0 : 1];
    return g_seenMxcsr[function == 1 ? 0 : 1];
}
__declspec(dllexport) int TestMathLockCalls() { return g_lockCalls; }
__declspec(dllexport) HANDLE TestMathMutex() {
    if (g_mutex == nullptr) g_mutex = CreateMutexW(nullptr, FALSE, nullptr);
    return g_mutex;
}
// The fault that FloatToStrElc (function 1) or MathLock (2) raises from now on (0: none).
__declspec(dllexport) void TestMathFault(int function, int fault) {
    (function == 1 ? g_floatFault : g_lockFault) = fault;
}
__declspec(dllexport) void TestMathReset() {
    g_floatFault = g_lockFault = 0;
    g_text = L"1k";
    g_fill = 0;
    g_calls = 0;
    g_lockCalls = 0;
    g_sawZeroedBuffer = true;
}

}  // extern "C"

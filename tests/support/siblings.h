// The test sibling libraries, reached as a test reaches them: loaded by file name, their setters
// found by name.
#pragma once

#include <windows.h>

#include "boundary/host_records.h"

namespace testhost {

using namespace varnodelt;

struct TestMath {
    explicit TestMath(const wchar_t* file = L"testmath.dll");
    ~TestMath();
    HMODULE Module;
    void (*SetText)(const wchar_t* text, int fill);
    int (*Calls)(double* lastValue, int32_t* lastCapacity, bool* zeroedBuffers);
    int (*LockCalls)();
    HANDLE (*Mutex)();
    void (*Reset)();
};

struct TestCompo {
    explicit TestCompo(const wchar_t* file = L"testcompo.dll");
    ~TestCompo();
    HMODULE Module;
    void (*Set)(uint16_t key, uint8_t kind, const TTypeCompoDonVisual* description);
    void (*Reset)();
    int (*CallCount)();
    void (*Call)(int k, AComposant* component, void** address, PTPa** parameters);
};

// A description with the fields most cases set.
TTypeCompoDonVisual Visual(double min, double max, int32_t couleur = 0, int32_t taux = 0, double ecart = 0,
                           bool logOnOff = false, const wchar_t* unit = L"", bool outValL = false);

}  // namespace testhost

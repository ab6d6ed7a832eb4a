// The test sibling libraries, reached as a test reaches them: loaded by file name, their setters
// found by name.
#pragma once

#include <windows.h>

#include "boundary/host_records.h"
#include "hostkit/records.h"

namespace testhost {

using namespace varnodelt;
using namespace hostkit;

struct TestMath {
    explicit TestMath(const wchar_t* file = L"testmath.dll");
    ~TestMath();
    HMODULE Module;
    void (*SetText)(const wchar_t* text, int fill);
    int (*Calls)(double* lastValue, int32_t* lastCapacity, bool* zeroedBuffers);
    int (*LockCalls)();
    HANDLE (*Mutex)();
    void (*Reset)();
    // Function 1 (FloatToStrElc) or 2 (MathLock) raises fault 1 (an access violation), 2 (a
    // RaiseException) or 3 (0/0, a trap where invalid operations are unmasked) from now on; 0: none.
    void (*Fault)(int function, int fault);
    // The MXCSR (the return) and x87 control word function 1 or 2 last ran under.
    uint32_t (*SeenState)(int function, uint16_t* x87);
};

struct TestCompo {
    explicit TestCompo(const wchar_t* file = L"testcompo.dll");
    ~TestCompo();
    HMODULE Module;
    void (*Set)(uint16_t key, uint8_t kind, const TTypeCompoDonVisual* description);
    void (*Reset)();
    int (*CallCount)();
    void (*Call)(int k, AComposant* component, void** address, PTPa** parameters);
    // TypeCompoVisual raises fault 1 (an access violation), 2 (a RaiseException) or 3 (0/0) for
    // `key`.
    void (*Fault)(uint16_t key, int fault);
    // The MXCSR (the return) and x87 control word TypeCompoVisual last ran under.
    uint32_t (*SeenState)(uint16_t* x87);
};

}  // namespace testhost

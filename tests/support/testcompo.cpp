// A component library for the tests: TypeCompoVisual answers each component record, keyed by its
// RNumCompo, with the kind and description a test set, and records what it was handed; for a key
// given a fault it raises a structured exception instead. It reports the floating-point state it
// last ran under.
#include <windows.h>
#include <xmmintrin.h>

#include <cstring>
#include <map>
#include <vector>

#include "boundary/host_records.h"

using namespace varnodelt;

namespace {
struct Answer {
    uint8_t kind;
    TTypeCompoDonVisual description;
};
std::map<uint16_t, Answer> g_answers;
struct Call {
    AComposant component;   // the copy as it was handed over
    void* componentAddress;
    PTPa* parameters;
};
std::vector<Call> g_calls;
std::map<uint16_t, int> g_faults;

// 1: an access violation; 2: a RaiseException of the library's own, with one argument; 3: 0/0,
// which traps only where the caller's state unmasks invalid operations.
void Raise(int fault) {
    volatile int* volatile nowhere = nullptr;
    if (fault == 1) *nowhere = 1;
    const ULONG_PTR argument = 7;
    if (fault == 2) RaiseException(0xE0C0FFEE, 0, 1, &argument);
    volatile double zero = 0.0;
    if (fault == 3) zero = zero / zero;
}

// The floating-point control state TypeCompoVisual last ran under.
uint32_t g_seenMxcsr = 0;
uint16_t g_seenX87 = 0;
}  // namespace

extern "C" {

__declspec(dllexport) uint8_t TypeCompoVisual(AComposant* component, TTypeCompoDonVisual* description,
                                              PTPa* parameters) {
    g_seenMxcsr = _mm_getcsr();
    asm volatile("fnstcw %0" : "=m"(g_seenX87));
    g_calls.push_back({*component, component, parameters});
    if (auto fault = g_faults.find(component->RNumCompo); fault != g_faults.end()) Raise(fault->second);
    auto found = g_answers.find(component->RNumCompo);
    if (found == g_answers.end()) {
        std::memset(description, 0, sizeof *description);
        return 0;
    }
    *description = found->second.description;
    // Changes to the copy must never reach the host's table.
    component->TypeEnvCtrl = -12345.0;
    component->RTypCompo[0] = L'#';
    return found->second.kind;
}

__declspec(dllexport) void TestCompoSet(uint16_t key, uint8_t kind, const TTypeCompoDonVisual* description) {
    g_answers[key] = {kind, *description};
}
// The fault TypeCompoVisual raises for `key` (0: none).
__declspec(dllexport) void TestCompoFault(uint16_t key, int fault) {
    if (fault == 0)
        g_faults.erase(key);
    else
        g_faults[key] = fault;
}
__declspec(dllexport) void TestCompoReset() {
    g_answers.clear();
    g_faults.clear();
    g_calls.clear();
}
// The MXCSR (the return) and x87 control word TypeCompoVisual last ran under.
__declspec(dllexport) uint32_t TestCompoSeenState(uint16_t* x87) {
    if (x87) *x87 = g_seenX87;
    return g_seenMxcsr;
}
__declspec(dllexport) int TestCompoCallCount() { return static_cast<int>(g_calls.size()); }
// The k-th call: the copy handed over (as received), its address and the parameter reference.
__declspec(dllexport) void TestCompoCall(int k, AComposant* component, void** address, PTPa** parameters) {
    const Call& c = g_calls.at(k);
    if (component) *component = c.component;
    if (address) *address = c.componentAddress;
    if (parameters) *parameters = c.parameters;
}

}  // extern "C"

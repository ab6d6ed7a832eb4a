/*
 * Loads each test sibling library and binds its exports to function pointers, then resets its
 * state; the pointers hold only until the destructor gives the library reference back.
 */
#include "tests/support/siblings.h"

#include <stdexcept>

namespace testhost {

namespace {
template <class F>
void Find(HMODULE m, const char* name, F& fn) {
    // F comes from the field passed in, so its declared signature must match the export's; nothing
    // checks it.
    fn = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(m, name)));
    if (fn == nullptr) throw std::runtime_error(name);
}
}  // namespace

TestMath::TestMath(const wchar_t* file) : Module(LoadLibraryW(file)) {
    if (Module == nullptr) throw std::runtime_error("test maths library not found");
    // FloatToStrElc and MathLock are not looked up here, so builds lacking either still load.
    Find(Module, "TestMathSetText", SetText);
    Find(Module, "TestMathCalls", Calls);
    Find(Module, "TestMathLockCalls", LockCalls);
    Find(Module, "TestMathMutex", Mutex);
    Find(Module, "TestMathReset", Reset);
    Find(Module, "TestMathFault", Fault);
    Find(Module, "TestMathSeenState", SeenState);
    // If the library was already loaded, its globals carry over; this clears text, faults and
    // counts, but keeps the mutex.
    Reset();
}
TestMath::~TestMath() { FreeLibrary(Module); }

TestCompo::TestCompo(const wchar_t* file) : Module(LoadLibraryW(file)) {
    if (Module == nullptr) throw std::runtime_error("test component library not found");
    Find(Module, "TestCompoSet", Set);
    Find(Module, "TestCompoReset", Reset);
    Find(Module, "TestCompoCallCount", CallCount);
    Find(Module, "TestCompoCall", Call);
    Find(Module, "TestCompoFault", Fault);
    Find(Module, "TestCompoSeenState", SeenState);
    // Drops answers, faults and recorded calls left by an earlier user of a still-loaded library.
    Reset();
}
TestCompo::~TestCompo() { FreeLibrary(Module); }

}  // namespace testhost

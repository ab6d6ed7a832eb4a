#include "panel/siblings.h"

#include <windows.h>

#include <memory>

#include "boundary/module_state.h"
#include "platform/module/foreign_call.h"

namespace varnodelt {

namespace {
template <class F>
F Find(HMODULE module, const char* name) {
    // No module is no function: GetProcAddress would otherwise search the host's program.
    if (module == nullptr) return nullptr;
    // F has to match the export's real signature, because nothing checks the cast; a name that
    // isn't found stays nullptr.
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}
}  // namespace

FloatToStrElcFn FindFloatToStrElc() { return Find<FloatToStrElcFn>(MathLib, "FloatToStrElc"); }

MathLockFn FindMathLock() { return Find<MathLockFn>(MathLib, "MathLock"); }

TypeCompoVisualFn FindTypeCompoVisual(uint64_t module) {
    return Find<TypeCompoVisualFn>(reinterpret_cast<HMODULE>(module), "TypeCompoVisual");
}

uint8_t CallTypeCompoVisual(TypeCompoVisualFn typeCompoVisual, AComposant* component,
                            TTypeCompoDonVisual* description, PTPa* parameters) {
    return platform::Contained([&] { return typeCompoVisual(component, description, parameters); });
}

HANDLE CallMathLock(MathLockFn mathLock) {
    return reinterpret_cast<HANDLE>(platform::Contained([&] { return mathLock(); }));
}

std::wstring ElcText(FloatToStrElcFn floatToStrElc, double value) {
    constexpr int32_t kUnits = 5000;
    auto buffer = std::make_unique<wchar_t[]>(kUnits);  // value-initialised: all zeros
    wchar_t* const units = buffer.get();
    // The buffer belongs to the unique_ptr, so it is freed even when the contained call ends in an
    // exception.
    platform::Contained([&] { floatToStrElc(value, units, kUnits); });
    size_t n = 0;
    while (n < kUnits && buffer[n] != 0) ++n;
    return std::wstring(buffer.get(), n);
}

}  // namespace varnodelt

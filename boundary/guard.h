// Entry points that the host calls (exports, the plug-in object) run their steps through
// Guarded: a range error abandons the remaining steps and is raised to the caller as the
// platform's array-bounds exception, from the outermost frame, once the C++ exception is gone.
// No C++ exception ever unwinds into the host.
#pragma once

#include <windows.h>

#include <new>
#include <type_traits>

#include "platform/sysutils.h"

namespace varnodelt {

template <class F>
auto Guarded(F&& steps) -> decltype(steps()) {
    using Result = decltype(steps());
    DWORD failure = 0;
    try {
        return steps();
    } catch (const platform::ERangeError&) {
        failure = EXCEPTION_ARRAY_BOUNDS_EXCEEDED;
    } catch (const std::bad_alloc&) {
        failure = static_cast<DWORD>(STATUS_NO_MEMORY);
    }
    RaiseException(failure, 0, 0, nullptr);
    if constexpr (!std::is_void_v<Result>) return Result{};
}

}  // namespace varnodelt

// Entry points that the host calls (exports, the plug-in object) run their steps through
// Guarded: the caller is counted, the module pinned for the call (a host may free its last
// reference in its answer to any message the steps send) and the caller's floating-point state
// kept; a failure abandons the remaining steps and is raised to the caller as a continuable
// structured exception from the outermost frame, once the C++ exception is gone. No C++
// exception ever unwinds into the host.
#pragma once

#include <windows.h>

#include <type_traits>

#include "boundary/host_records.h"
#include "platform/module/entry.h"
#include "platform/text/sysutils.h"

namespace varnodelt {

// On the caller's thread; no MathMutex (only the module references' own short lock). What the
// steps are given stays the caller's.
template <class F>
auto Guarded(F&& steps) -> decltype(steps()) {
    using Result = decltype(steps());
    // Counts until the raise below has returned or unwound this frame.
    platform::CallerScope caller;
    platform::ModulePin pin;
    DWORD failure = 0;
    {
        platform::FloatingPointScope fp;
        try {
            return steps();
        } catch (const platform::ERangeError&) {
            failure = EXCEPTION_ARRAY_BOUNDS_EXCEEDED;
        } catch (...) {
            failure = kFailureException;
        }
    }
    RaiseException(failure, 0, 0, nullptr);
    if constexpr (!std::is_void_v<Result>) return Result{};
}

}  // namespace varnodelt

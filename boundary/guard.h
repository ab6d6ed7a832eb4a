// Entry points that the host calls (exports, the plug-in object) run their steps through one of
// two guards. Both keep the caller's floating-point state and contain failures: a failure
// abandons the remaining steps and is raised to the caller as a continuable structured exception
// from the outermost frame, once the C++ exception is gone. No C++ exception ever unwinds into
// the host.
//
// Guarded is for steps that reach out of the library (send to the host's window, call a sibling
// library, call a host object): the caller is counted and the module pinned for the host thread's
// outermost such call, because the host may free its last reference in its answer to any of them,
// and the calls out run under the caller's floating-point state.
//
// GuardedLocal is for steps that reach nothing outside (only the library's own code and system
// calls that run no host code): no reference, handle, thread or thread-local state. Nothing can
// unmap the module under them. The host holds a reference while it calls in (it found the entry
// through one), and on this thread nothing runs but these steps until they return: no host code
// runs that could give that reference back. Only another host thread freeing the library while
// this call is still inside could. That is the host racing its own call, which no entry can
// guard against: a pin taken at the entry would itself come after the call's first instruction.
#pragma once

#include <windows.h>

#include <type_traits>

#include "boundary/host_records.h"
#include "platform/module/entry.h"
#include "platform/text/sysutils.h"

namespace varnodelt {

namespace guard_detail {

// The steps under `Scope`; the failure's code, 0 when they returned.
template <class Scope, class Result, class F, class Storage>
DWORD RunSteps(F& steps, Storage* result) {
    Scope fp;
    try {
        if constexpr (std::is_void_v<Result>)
            steps();
        else
            *result = steps();
        return 0;
    } catch (const platform::ERangeError&) {
        return EXCEPTION_ARRAY_BOUNDS_EXCEEDED;
    } catch (...) {
        return kFailureException;
    }
}

}  // namespace guard_detail

// Both run on the caller's thread and take no MathMutex (Guarded's pin only the module
// references' own short lock). What the steps are given stays the caller's.
template <class F>
auto Guarded(F&& steps) -> decltype(steps()) {
    using Result = decltype(steps());
    // Held until the raise below has returned or unwound this frame.
    platform::ModulePin pin;
    platform::CallerScope caller;
    std::conditional_t<std::is_void_v<Result>, char, Result> result{};
    const DWORD failure = guard_detail::RunSteps<platform::FloatingPointScope, Result>(steps, &result);
    if (failure != 0) RaiseException(failure, 0, 0, nullptr);
    if constexpr (!std::is_void_v<Result>) return failure != 0 ? Result{} : result;
}

template <class F>
auto GuardedLocal(F&& steps) -> decltype(steps()) {
    using Result = decltype(steps());
    std::conditional_t<std::is_void_v<Result>, char, Result> result{};
    const DWORD failure = guard_detail::RunSteps<platform::LocalFloatingPointScope, Result>(steps, &result);
    if (failure != 0) RaiseException(failure, 0, 0, nullptr);
    if constexpr (!std::is_void_v<Result>) return failure != 0 ? Result{} : result;
}

}  // namespace varnodelt

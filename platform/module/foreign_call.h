// Calls into code that is not the library's own (a function of a sibling library) under a frame
// handler of the system's structured exceptions, as the platform's own __try/__except would put
// one: an access violation or a RaiseException in the callee unwinds the callee's frames to the
// call and becomes a C++ EExternalException thrown from it, so that it takes the failure path of
// every other C++ exception. The toolchain's own C++ exceptions pass through untouched. The callee
// runs under the floating-point state of the code that called into the library (OutsideCallScope),
// so that a trap it unmasked is raised there, and contained here like any structured exception.
// Knows nothing of hosts or siblings.
#pragma once

#include <windows.h>

#include <type_traits>

#include "platform/module/entry.h"

namespace platform {

// A structured exception raised by foreign code, stopped at the call into it. Not an Exception:
// no error box shows it; like any unknown failure it ends the handler or fails the entry.
class EExternalException {
public:
    explicit EExternalException(DWORD code) : code_(code) {}
    DWORD Code() const { return code_; }

private:
    DWORD code_;
};

// Runs call(context) under the handler: true when it returned, false with the exception's code
// when a structured exception left it.
bool CallContained(void (*call)(void*), void* context, DWORD* code);

// f() under the handler and the caller's floating-point state; throws EExternalException for a
// structured exception, with the library's state back. The system unwinds the frames between,
// running no C++ clean-up of this library's: `f` only makes the foreign call.
template <class F>
auto Contained(F&& f) -> decltype(f()) {
    using R = decltype(f());
    struct Frame {
        F* f;
        std::conditional_t<std::is_void_v<R>, char, R> result{};
    } frame{&f};
    auto run = [](void* p) {
        auto* fr = static_cast<Frame*>(p);
        if constexpr (std::is_void_v<R>)
            (*fr->f)();
        else
            fr->result = (*fr->f)();
    };
    DWORD code = 0;
    bool returned = false;
    {
        const OutsideCallScope outside;
        returned = CallContained(run, &frame, &code);
    }
    if (!returned) throw EExternalException(code);
    if constexpr (!std::is_void_v<R>) return frame.result;
}

}  // namespace platform

// What every way into the library's code does first, and the counted references to the module
// that let code of the library outlive the host's FreeLibrary safely. Knows nothing of hosts.
#pragma once

#include <windows.h>

#include <xmmintrin.h>

#include <cstdint>

namespace platform {

// The floating-point control state of a caller: what a call out of the library runs under.
struct OutsideFloatingPoint {
    uint32_t mxcsr;
    uint16_t x87;  // the control word
};

// The caller's floating-point control state (SSE and x87) saved, the library's set (every
// exception masked, rounding to nearest, no flush to zero), and the caller's restored on the way
// out, its flags included: a host that unmasks traps or changes the rounding mode sees neither a
// trap from the library nor a change of its own state. Inline and without thread-local state, so
// that an entry that reaches nothing outside costs a few instructions when the caller already
// runs under the library's state.
class LocalFloatingPointScope {
public:
    LocalFloatingPointScope() {
        mxcsr_ = _mm_getcsr();
        if (mxcsr_ != kLibraryMxcsr) _mm_setcsr(kLibraryMxcsr);
        uint16_t status = 0;
        asm volatile("fnstcw %0\n\tfnstsw %1" : "=m"(x87Control_), "=m"(status));
        // Only the caller's raised x87 flags need the whole environment: the control word alone
        // is far cheaper to put back.
        x87Saved_ = (status & kX87Flags) != 0;
        if (x87Saved_)
            asm volatile("fnstenv %0\n\tfnclex\n\tfldcw %1" : "=m"(x87_) : "m"(kLibraryX87));
        else if (x87Control_ != kLibraryX87)
            asm volatile("fldcw %0" : : "m"(kLibraryX87));
    }
    ~LocalFloatingPointScope() {
        if (x87Saved_) {
            asm volatile("fnclex\n\tfldenv %0" : : "m"(x87_));
        } else {
            // The caller had no x87 flag: those the call raised go before the caller's control
            // word (which may unmask them) comes back.
            uint16_t status = 0, control = 0;
            asm volatile("fnstsw %0\n\tfnstcw %1" : "=m"(status), "=m"(control));
            if ((status & kX87Flags) != 0) asm volatile("fnclex");
            if (control != x87Control_) asm volatile("fldcw %0" : : "m"(x87Control_));
        }
        _mm_setcsr(mxcsr_);  // a load costs less than the read that would spare it
    }
    LocalFloatingPointScope(const LocalFloatingPointScope&) = delete;
    LocalFloatingPointScope& operator=(const LocalFloatingPointScope&) = delete;

    // The caller's control state, as a call out would run under it.
    OutsideFloatingPoint Caller() const { return {mxcsr_, x87Control_}; }

    static constexpr uint32_t kLibraryMxcsr = 0x1F80;  // all masked, nearest, no FTZ/DAZ, no flags
    static constexpr uint16_t kLibraryX87 = 0x037F;    // all masked, nearest, 64-bit precision

private:
    static constexpr uint16_t kX87Flags = 0x00FF;  // exception flags, stack fault, summary
    uint32_t mxcsr_;
    uint16_t x87Control_;
    bool x87Saved_;
    alignas(16) unsigned char x87_[28];
};

// A LocalFloatingPointScope that also keeps, for the calls out made under it, the state of the
// code that called in (OutsideCallScope). A scope entered from the library's own code (a message
// it sends to its own window) keeps the enclosing one's; one entered from outside, at the top or
// from within a call out, keeps the state it found. `outside` names that state itself (a thread
// of the library's own runs its calls out under the state of the host thread that started it).
class FloatingPointScope : public LocalFloatingPointScope {
public:
    FloatingPointScope();
    explicit FloatingPointScope(const OutsideFloatingPoint& outside);
    ~FloatingPointScope();
    FloatingPointScope(const FloatingPointScope&) = delete;
    FloatingPointScope& operator=(const FloatingPointScope&) = delete;

private:
    friend class OutsideCallScope;
    friend OutsideFloatingPoint CurrentOutsideFloatingPoint();
    OutsideFloatingPoint outside_;
    FloatingPointScope* enclosing_;
    bool callingOut_ = false;
};

// The state a call out would run under on this thread now: the innermost FloatingPointScope's,
// or the thread's own state outside any.
OutsideFloatingPoint CurrentOutsideFloatingPoint();

// Around a call out of the library (a sibling library's function, a message sent to the host's
// window): the callee runs under the state of the code that called in (above), and the library's
// own state, flags included, is back afterwards, whether the callee returned or was unwound by a
// structured exception. Outside any FloatingPointScope it changes nothing.
class OutsideCallScope {
public:
    OutsideCallScope();
    ~OutsideCallScope();
    OutsideCallScope(const OutsideCallScope&) = delete;
    OutsideCallScope& operator=(const OutsideCallScope&) = delete;

private:
    FloatingPointScope* scope_;
    bool wasCallingOut_ = false;
    uint32_t mxcsr_ = 0;
    uint16_t x87_ = 0;
};

// Counts a call of the host's (an export, an object method, a window message) for as long as the
// library's code is on the calling thread's stack. Declared first in its function, so that it
// ends last: after it, the function calls nothing outside the module before it returns.
class CallerScope {
public:
    CallerScope();
    ~CallerScope();
    CallerScope(const CallerScope&) = delete;
    CallerScope& operator=(const CallerScope&) = delete;
};

// The reference to the module that covers a host thread's outermost call that reaches out of the
// library (to the host's window, to a sibling library): a host that frees its last reference in
// its answer to a message the call sends sees the call return normally. Nested ones on the same
// thread take nothing. The thread keeps the one reference (and one handle of itself, duplicated
// at its first such call) between its calls; the helper thread gives it back once the thread has
// made no such call for a poll and executes no instruction of the image, or has ended. No handle,
// record or suspension per call: a storm of calls holds one reference per calling thread. Declared
// first in its function, before its CallerScope, so that it ends after everything else.
class ModulePin {
public:
    ModulePin();
    ~ModulePin();
    ModulePin(const ModulePin&) = delete;
    ModulePin& operator=(const ModulePin&) = delete;

private:
    struct ThreadPin* pin_;  // nullptr: nested, or nothing to pin (a program, not a library)
};

// The module (the library, or the program it is linked into) that holds this code; no reference.
HMODULE ThisModule();

// A 32-bit top-down DIB section of w x h pixels for `dc` (nullptr: the screen's), its pixels at
// *bits; nullptr if refused. The caller owns it.
HBITMAP CreateTopDownDib(HDC dc, int w, int h, void** bits);

// A counted reference to the library that holds this code (nullptr if refused, or when the code
// is linked into the program itself).
HMODULE AcquireModule();
// Gives a reference back from code that runs on a caller's thread: one helper thread gives back
// every reference handed to it once the thread that handed it has left the library's code (no
// CallerScope of it open, not executing in the image) or has ended, so that the last reference
// never unmaps code still running; it ends when none is left. While a window holds a reference
// of its own (below), it is started only by that window's release: until then the module cannot
// be unmapped, and what is handed over waits for it.
void ReleaseModuleAfterCaller(HMODULE module);
// Module references waiting to be given back (for tests).
int PendingModuleReleases();

// A window's own reference to the module: taken at its first message, given back after its last
// one, or by whoever finds the window gone without it (its thread ended, and the system destroyed
// it without a message); nothing when it holds none. Any thread.
void HoldModuleForWindow(HWND window);
void ReleaseModuleOfWindow(HWND window);

// An owned kernel handle, closed once.
class UniqueHandle {
public:
    UniqueHandle() = default;
    explicit UniqueHandle(HANDLE h) : h_(h == INVALID_HANDLE_VALUE ? nullptr : h) {}
    ~UniqueHandle() { reset(); }
    UniqueHandle(UniqueHandle&& o) noexcept : h_(o.h_) { o.h_ = nullptr; }
    UniqueHandle& operator=(UniqueHandle&& o) noexcept {
        if (this != &o) {
            reset();
            h_ = o.h_;
            o.h_ = nullptr;
        }
        return *this;
    }
    HANDLE get() const { return h_; }
    explicit operator bool() const { return h_ != nullptr; }
    void reset() {
        if (h_ != nullptr) CloseHandle(h_);
        h_ = nullptr;
    }

private:
    HANDLE h_ = nullptr;
};

}  // namespace platform

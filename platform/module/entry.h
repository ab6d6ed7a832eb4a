// What every way into the library's code does first, and the counted references to the module
// that let code of the library outlive the host's FreeLibrary safely. Knows nothing of hosts.
#pragma once

#include <windows.h>

#include <cstdint>

namespace platform {

// The caller's floating-point control state (SSE and x87) saved, the library's set (every
// exception masked, rounding to nearest, no flush to zero), and the caller's restored on the way
// out, its flags included: a host that unmasks traps or changes the rounding mode sees neither a
// trap from the library nor a change of its own state.
class FloatingPointScope {
public:
    FloatingPointScope();
    ~FloatingPointScope();
    FloatingPointScope(const FloatingPointScope&) = delete;
    FloatingPointScope& operator=(const FloatingPointScope&) = delete;

private:
    uint32_t mxcsr_;
    alignas(16) unsigned char x87_[28];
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

// A reference to the module held for one call of the host's (an export, an object method): a host
// that frees its last reference inside a message the call sends sees the call return normally,
// and the library unloads once the calling thread has left its code. Declared right after the
// CallerScope of its function.
class ModulePin {
public:
    ModulePin();
    ~ModulePin();
    ModulePin(const ModulePin&) = delete;
    ModulePin& operator=(const ModulePin&) = delete;

private:
    HMODULE module_;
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

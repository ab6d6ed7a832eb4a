#include "platform/module/entry.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <vector>

namespace platform {

namespace {

constexpr DWORD kReleasePollMs = 10;

// One reference handed over by a thread of the library's callers, until that thread has left.
struct Release {
    HMODULE module;
    HANDLE thread;                       // the caller's thread, kept so that its id is not reused
    std::atomic<bool> left{false};       // its last CallerScope has ended
    Release* nextOfThread = nullptr;     // the caller's other releases waiting for that
};

// This thread's open CallerScopes, and the releases that wait for them to end.
thread_local int depth = 0;
thread_local Release* waiting = nullptr;

std::atomic<int> pendingReleases{0};

// The releases handed over and not yet taken by the helper thread, and whether it runs.
SRWLOCK releaseLock = SRWLOCK_INIT;
std::vector<Release*> queued;
bool releaserRunning = false;

// The windows that hold a reference of their own. While one holds, the module stays mapped
// whatever else is given back, so a release handed over meanwhile waits in the queue for the
// helper that the window's own release starts (a thread's stack is a megabyte or two), unless
// the queue grows past kParkedReleases. Taken inside releaseLock, never the other way round.
SRWLOCK windowLock = SRWLOCK_INIT;
std::vector<HWND> holdingWindows;
constexpr size_t kParkedReleases = 64;

}  // namespace

// A host thread's pin (ModulePin): created at its first call that reaches out, deleted by the
// helper once the thread has ended, or with the module. `module`, `seenCalls` and `seenIdle` are under releaseLock;
// `inside` and `calls` are written by the thread alone.
struct ThreadPin {
    HANDLE thread;                   // the thread's, kept so that its id is not reused
    HMODULE module = nullptr;        // the reference that covers its calls; nullptr: none
    std::atomic<bool> inside{false};  // an outermost call is open
    std::atomic<uint32_t> calls{0};  // outermost calls begun
    uint32_t seenCalls = 0;          // `calls` when the helper last found the thread idle
    bool seenIdle = false;
};

namespace {

// Every thread's pin; under releaseLock.
std::vector<ThreadPin*> threadPins;
thread_local ThreadPin* threadPin = nullptr;
thread_local int pinDepth = 0;

// Closes the pins' handles when the module is unloaded (every reference was given back).
struct ThreadPinsAtUnload {
    ~ThreadPinsAtUnload() {
        // At process exit the other threads were ended wherever they were, perhaps inside the
        // heap: the process's end frees everything.
        using ShutdownFn = BOOLEAN(WINAPI*)();
        static const auto shutdown = reinterpret_cast<ShutdownFn>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlDllShutdownInProgress")));
        if (shutdown == nullptr || shutdown()) return;
        for (ThreadPin* p : threadPins) {
            CloseHandle(p->thread);
            delete p;
        }
        threadPins.clear();
    }
} threadPinsAtUnload;

thread_local FloatingPointScope* innermostScope = nullptr;

struct ImageRange {
    uintptr_t begin = 0, end = 0;
};

ImageRange ThisImage() {
    const auto base = reinterpret_cast<uintptr_t>(ThisModule());
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    return {base, base + nt->OptionalHeader.SizeOfImage};
}

// The loader lock, held while the helper stops a caller's thread to look at it. The thread that
// ends the process takes it before it ends every other thread, so the exit never ends the helper
// between a suspension and its resumption: that would leave the thread, perhaps the exiting one,
// suspended for good and the process never gone.
class LoaderLock {
public:
    LoaderLock() {
        ULONG state = 0;
        held_ = Ntdll().lock && Ntdll().unlock && Ntdll().lock(0, &state, &cookie_) >= 0 && state == 1;
    }
    ~LoaderLock() {
        if (held_) Ntdll().unlock(0, cookie_);
    }
    LoaderLock(const LoaderLock&) = delete;
    LoaderLock& operator=(const LoaderLock&) = delete;
    explicit operator bool() const { return held_; }

private:
    struct Functions {
        LONG(WINAPI* lock)(ULONG flags, ULONG* state, ULONG_PTR* cookie);  // an NTSTATUS
        LONG(WINAPI* unlock)(ULONG flags, ULONG_PTR cookie);
    };
    static const Functions& Ntdll() {
        static const Functions f = [] {
            const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
            return Functions{
                reinterpret_cast<decltype(Functions::lock)>(reinterpret_cast<void*>(GetProcAddress(ntdll, "LdrLockLoaderLock"))),
                reinterpret_cast<decltype(Functions::unlock)>(reinterpret_cast<void*>(GetProcAddress(ntdll, "LdrUnlockLoaderLock")))};
        }();
        return f;
    }
    ULONG_PTR cookie_ = 0;
    bool held_ = false;
};

// Whether `thread` is executing an instruction of the image now; without the loader lock it is
// not looked at, and counts as inside until it ends. While it is suspended nothing here takes a
// lock that it might hold (the heap's, the release list's).
bool RunsIn(HANDLE thread, const ImageRange& image) {
    const LoaderLock held;
    if (!held) return true;
    bool inside = false;
    CONTEXT context{};
    context.ContextFlags = CONTEXT_CONTROL;
    if (SuspendThread(thread) != static_cast<DWORD>(-1)) {
        if (GetThreadContext(thread, &context)) inside = context.Rip >= image.begin && context.Rip < image.end;
        ResumeThread(thread);
    }
    return inside;
}

// The thread that handed `r` over has left the library's code: its scopes ended (or it ended
// within one, never to come back), and it is not in the last instructions after them.
bool HasLeft(const Release& r, const ImageRange& image) {
    const bool ended = WaitForSingleObject(r.thread, 0) == WAIT_OBJECT_0;
    return ended || (r.left.load() && !RunsIn(r.thread, image));
}

void TakeQueued(std::vector<Release*>& mine) {
    AcquireSRWLockExclusive(&releaseLock);
    mine.insert(mine.end(), queued.begin(), queued.end());
    queued.clear();
    ReleaseSRWLockExclusive(&releaseLock);
}

// Ends the helper when nothing was handed over since it last looked.
bool FinishIfIdle() {
    AcquireSRWLockExclusive(&releaseLock);
    bool idle = queued.empty();
    for (const ThreadPin* p : threadPins) idle = idle && p->module == nullptr;
    if (idle) releaserRunning = false;
    ReleaseSRWLockExclusive(&releaseLock);
    return idle;
}

// The references of thread pins that can go back now: their thread has ended, or it has made no
// call since the last poll, is in none and executes no instruction of the image. A thread that
// calls again and again keeps its reference and is never suspended. Ended threads' pins go.
std::vector<HMODULE> TakeIdlePins(const ImageRange& image) {
    std::vector<HMODULE> back;
    std::vector<std::pair<ThreadPin*, uint32_t>> idle;
    AcquireSRWLockExclusive(&releaseLock);
    size_t kept = 0;
    for (ThreadPin* p : threadPins) {
        if (WaitForSingleObject(p->thread, 0) == WAIT_OBJECT_0) {
            if (p->module) back.push_back(p->module);
            CloseHandle(p->thread);
            delete p;
            continue;
        }
        threadPins[kept++] = p;
        const uint32_t calls = p->calls.load();
        const bool idleNow = p->module != nullptr && !p->inside.load();
        if (idleNow && p->seenIdle && p->seenCalls == calls) idle.emplace_back(p, calls);
        p->seenIdle = idleNow;
        p->seenCalls = calls;
    }
    threadPins.resize(kept);
    ReleaseSRWLockExclusive(&releaseLock);
    // Looked at outside the lock: the thread may be stopped while it waits for it.
    for (auto [p, calls] : idle) {
        if (RunsIn(p->thread, image)) continue;
        AcquireSRWLockExclusive(&releaseLock);
        // A call begun since takes a reference of its own if it finds none here.
        if (!p->inside.load() && p->calls.load() == calls && p->module != nullptr) {
            back.push_back(p->module);
            p->module = nullptr;
            p->seenIdle = false;
        }
        ReleaseSRWLockExclusive(&releaseLock);
    }
    return back;
}

// Gives back each reference once its caller has left. Every FreeLibrary here leaves at least
// one reference held (another one waiting, or the last, given back as this thread ends): this
// code is never unmapped under it. Polled, because a wake-up from the caller would be a call out
// of the module after its last scope.
DWORD WINAPI ReleaseWhenLeft(void*) {
    const ImageRange image = ThisImage();
    std::vector<Release*> mine;
    for (;;) {
        TakeQueued(mine);
        HMODULE last = nullptr;
        // Those still waiting move to the front in one pass: a burst of calls can leave many.
        size_t kept = 0;
        for (Release* r : mine) {
            if (!HasLeft(*r, image)) {
                mine[kept++] = r;
                continue;
            }
            if (last) FreeLibrary(last);
            last = r->module;
            CloseHandle(r->thread);
            delete r;
            --pendingReleases;
        }
        mine.resize(kept);
        for (HMODULE m : TakeIdlePins(image)) {
            if (last) FreeLibrary(last);
            last = m;
        }
        if (last && mine.empty() && FinishIfIdle()) FreeLibraryAndExitThread(last, 0);
        if (last) FreeLibrary(last);  // references still wait, here or queued
        Sleep(kReleasePollMs);
    }
}

// Called with releaserRunning set by the caller.
void StartReleaser() {
    HANDLE t = CreateThread(nullptr, 64 * 1024, &ReleaseWhenLeft, nullptr, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (t != nullptr) {
        CloseHandle(t);
        return;
    }
    // No helper: the references wait for the next hand-over to start one (the module stays loaded
    // rather than unmap running code).
    AcquireSRWLockExclusive(&releaseLock);
    releaserRunning = false;
    ReleaseSRWLockExclusive(&releaseLock);
}

bool WindowHolds() {
    AcquireSRWLockShared(&windowLock);
    const bool holds = !holdingWindows.empty();
    ReleaseSRWLockShared(&windowLock);
    return holds;
}

ThreadPin* RegisterThreadPin() {
    HANDLE self = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &self,
                         SYNCHRONIZE | THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT | THREAD_QUERY_INFORMATION, FALSE, 0))
        return nullptr;
    // Runs before the entry's failure containment: nothing here may throw.
    auto* pin = new (std::nothrow) ThreadPin{self};
    bool listed = pin != nullptr;
    if (listed) {
        AcquireSRWLockExclusive(&releaseLock);
        try {
            threadPins.push_back(pin);
        } catch (...) {
            listed = false;
        }
        ReleaseSRWLockExclusive(&releaseLock);
    }
    if (listed) return pin;
    delete pin;
    CloseHandle(self);
    return nullptr;
}

}  // namespace

HMODULE ThisModule() {
    HMODULE m = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&ThisModule), &m);
    return m;
}

HBITMAP CreateTopDownDib(HDC dc, int w, int h, void** bits) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    HDC screen = dc ? nullptr : GetDC(nullptr);
    HBITMAP dib = CreateDIBSection(dc ? dc : screen, &bi, DIB_RGB_COLORS, bits, nullptr, 0);
    if (screen) ReleaseDC(nullptr, screen);
    return dib;
}

FloatingPointScope::FloatingPointScope() : outside_(Caller()), enclosing_(innermostScope) {
    // Entered from the library's own code: its calls out run under the state of whoever called in.
    if (enclosing_ != nullptr && !enclosing_->callingOut_) outside_ = enclosing_->outside_;
    innermostScope = this;
}

FloatingPointScope::FloatingPointScope(const OutsideFloatingPoint& outside)
    : outside_(outside), enclosing_(innermostScope) {
    innermostScope = this;
}

FloatingPointScope::~FloatingPointScope() { innermostScope = enclosing_; }

OutsideFloatingPoint CurrentOutsideFloatingPoint() {
    if (const FloatingPointScope* s = innermostScope; s != nullptr && !s->callingOut_) return s->outside_;
    uint16_t x87 = 0;
    asm volatile("fnstcw %0" : "=m"(x87));
    return {_mm_getcsr(), x87};
}

OutsideCallScope::OutsideCallScope() : scope_(innermostScope) {
    if (scope_ == nullptr) return;
    wasCallingOut_ = scope_->callingOut_;
    scope_->callingOut_ = true;
    mxcsr_ = _mm_getcsr();
    asm volatile("fnstcw %0" : "=m"(x87_));
    // Flags the library raised are cleared first: the caller's unmasked ones would trap at once.
    asm volatile("fnclex\n\tfldcw %0" : : "m"(scope_->outside_.x87));
    _mm_setcsr(scope_->outside_.mxcsr);
}

OutsideCallScope::~OutsideCallScope() {
    if (scope_ == nullptr) return;
    // What the callee raised or left pending goes with its state.
    asm volatile("fnclex\n\tfldcw %0" : : "m"(x87_));
    _mm_setcsr(mxcsr_);
    scope_->callingOut_ = wasCallingOut_;
}

CallerScope::CallerScope() { ++depth; }

CallerScope::~CallerScope() {
    if (--depth != 0) return;
    // Each release is the helper's once `left` is set: read its successor first.
    for (Release* r = waiting; r != nullptr;) {
        Release* next = r->nextOfThread;
        r->left.store(true);
        r = next;
    }
    waiting = nullptr;
}

ModulePin::ModulePin() : pin_(nullptr) {
    if (pinDepth++ > 0) return;
    // A program is never unloaded under its own code: only a library needs references.
    if (ThisModule() == GetModuleHandleW(nullptr)) return;
    ThreadPin* pin = threadPin;
    if (pin == nullptr) {
        pin = RegisterThreadPin();
        if (pin == nullptr) {
            // No handle to watch the thread by: a reference kept for good rather than unmap
            // running code, once per thread.
            static thread_local bool keptForGood = false;
            if (!keptForGood) keptForGood = AcquireModule() != nullptr;
            return;
        }
        threadPin = pin;
    }
    pin->calls.fetch_add(1);
    pin->inside.store(true);
    AcquireSRWLockExclusive(&releaseLock);
    const bool held = pin->module != nullptr;
    ReleaseSRWLockExclusive(&releaseLock);
    if (!held) {
        // The host holds a reference while it calls in: this one cannot be the first.
        const HMODULE module = AcquireModule();
        AcquireSRWLockExclusive(&releaseLock);
        pin->module = module;
        ReleaseSRWLockExclusive(&releaseLock);
    }
    pin_ = pin;
}

ModulePin::~ModulePin() {
    --pinDepth;
    ThreadPin* const pin = pin_;
    if (pin == nullptr) return;
    AcquireSRWLockExclusive(&releaseLock);
    // The helper starts only with a reference to give back: it never runs without one.
    const bool start = pin->module != nullptr && !releaserRunning && !WindowHolds();
    if (start) releaserRunning = true;
    ReleaseSRWLockExclusive(&releaseLock);
    if (start) StartReleaser();
    // Last: after it the thread runs only the instructions that return to its caller, and the
    // helper gives the reference back only once it has seen the thread outside the image.
    pin->inside.store(false);
}

HMODULE AcquireModule() {
    // A program is never unloaded under its own code: only a library needs references.
    if (ThisModule() == GetModuleHandleW(nullptr)) return nullptr;
    HMODULE m = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&AcquireModule), &m))
        return nullptr;
    return m;
}

void ReleaseModuleAfterCaller(HMODULE module) {
    if (module == nullptr) return;
    HANDLE self = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &self,
                         SYNCHRONIZE | THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT | THREAD_QUERY_INFORMATION, FALSE, 0))
        return;  // kept: the module stays loaded rather than unmap running code
    auto* release = new Release{module, self};
    if (depth > 0) {
        release->nextOfThread = waiting;
        waiting = release;
    } else {
        release->left.store(true);
    }
    ++pendingReleases;
    AcquireSRWLockExclusive(&releaseLock);
    queued.push_back(release);
    // Looked at after the push: a window's release leaves the list before it hands its own over,
    // so either this one sees no window left, or the helper started for the window's takes it too.
    AcquireSRWLockShared(&windowLock);
    const bool windowHolds = !holdingWindows.empty();
    ReleaseSRWLockShared(&windowLock);
    const bool start = !releaserRunning && (!windowHolds || queued.size() > kParkedReleases);
    if (start) releaserRunning = true;
    ReleaseSRWLockExclusive(&releaseLock);
    if (start) StartReleaser();
}

int PendingModuleReleases() { return pendingReleases.load(); }

void HoldModuleForWindow(HWND window) {
    const HMODULE module = AcquireModule();
    if (module == nullptr) return;
    AcquireSRWLockExclusive(&windowLock);
    holdingWindows.push_back(window);
    ReleaseSRWLockExclusive(&windowLock);
}

void ReleaseModuleOfWindow(HWND window) {
    bool held = false;
    AcquireSRWLockExclusive(&windowLock);
    const auto it = std::find(holdingWindows.begin(), holdingWindows.end(), window);
    held = it != holdingWindows.end();
    if (held) holdingWindows.erase(it);
    ReleaseSRWLockExclusive(&windowLock);
    if (held) ReleaseModuleAfterCaller(ThisModule());
}

}  // namespace platform

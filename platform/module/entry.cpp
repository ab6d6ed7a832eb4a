#include "platform/module/entry.h"

#include <xmmintrin.h>

#include <algorithm>
#include <atomic>
#include <vector>

namespace platform {

namespace {

constexpr uint32_t kLibraryMxcsr = 0x1F80;  // all masked, nearest, no FTZ/DAZ, no flags
constexpr uint16_t kLibraryX87 = 0x037F;    // all masked, nearest, 64-bit precision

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
    const bool idle = queued.empty();
    if (idle) releaserRunning = false;
    ReleaseSRWLockExclusive(&releaseLock);
    return idle;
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
        if (last && mine.empty() && FinishIfIdle()) FreeLibraryAndExitThread(last, 0);
        if (last) FreeLibrary(last);  // references still wait, here or queued
        Sleep(kReleasePollMs);
    }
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

FloatingPointScope::FloatingPointScope() : mxcsr_(_mm_getcsr()) {
    _mm_setcsr(kLibraryMxcsr);
    // fnstenv also masks every x87 exception; fnclex drops the caller's pending ones.
    asm volatile("fnstenv %0\n\tfnclex\n\tfldcw %1" : "=m"(x87_) : "m"(kLibraryX87));
}

FloatingPointScope::~FloatingPointScope() {
    asm volatile("fnclex\n\tfldenv %0" : : "m"(x87_));
    _mm_setcsr(mxcsr_);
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

ModulePin::ModulePin() : module_(AcquireModule()) {}

ModulePin::~ModulePin() { ReleaseModuleAfterCaller(module_); }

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
    if (!start) return;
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

#include "platform/entry.h"

#include <xmmintrin.h>

#include <atomic>

namespace platform {

namespace {

constexpr uint32_t kLibraryMxcsr = 0x1F80;  // all masked, nearest, no FTZ/DAZ, no flags
constexpr uint16_t kLibraryX87 = 0x037F;    // all masked, nearest, 64-bit precision

std::atomic<int> callerDepth{0};
std::atomic<int> pendingReleases{0};
HANDLE callersLeft = CreateEventW(nullptr, FALSE, FALSE, nullptr);

struct Release {
    HMODULE module;
    DWORD thread;
};

HMODULE ThisModule() {
    HMODULE m = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&ThisModule), &m);
    return m;
}

// Whether `thread` is executing an instruction of this module now.
bool RunsHere(DWORD thread) {
    HANDLE h = OpenThread(THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT | THREAD_QUERY_INFORMATION, FALSE, thread);
    if (h == nullptr) return false;  // gone
    bool inside = false;
    if (SuspendThread(h) != static_cast<DWORD>(-1)) {
        CONTEXT context{};
        context.ContextFlags = CONTEXT_CONTROL;
        if (GetThreadContext(h, &context)) {
            const auto base = reinterpret_cast<uintptr_t>(ThisModule());
            const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
            const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
            inside = context.Rip >= base && context.Rip < base + nt->OptionalHeader.SizeOfImage;
        }
        ResumeThread(h);
    }
    CloseHandle(h);
    return inside;
}

DWORD WINAPI ReleaseWhenLeft(void* parameter) {
    const Release release = *static_cast<Release*>(parameter);
    delete static_cast<Release*>(parameter);
    // The caller's last instructions of this module run after its count went to zero.
    while (callerDepth.load() != 0 || RunsHere(release.thread)) WaitForSingleObject(callersLeft, 20);
    --pendingReleases;
    FreeLibraryAndExitThread(release.module, 0);
}

}  // namespace

FloatingPointScope::FloatingPointScope() : mxcsr_(_mm_getcsr()) {
    _mm_setcsr(kLibraryMxcsr);
    // fnstenv also masks every x87 exception; fnclex drops the caller's pending ones.
    asm volatile("fnstenv %0\n\tfnclex\n\tfldcw %1" : "=m"(x87_) : "m"(kLibraryX87));
}

FloatingPointScope::~FloatingPointScope() {
    asm volatile("fnclex\n\tfldenv %0" : : "m"(x87_));
    _mm_setcsr(mxcsr_);
}

CallerScope::CallerScope() { ++callerDepth; }

CallerScope::~CallerScope() {
    if (--callerDepth == 0 && pendingReleases.load() != 0) SetEvent(callersLeft);
}

HMODULE AcquireModule() {
    HMODULE m = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&AcquireModule), &m))
        return nullptr;
    return m;
}

void ReleaseModuleAfterCaller(HMODULE module) {
    if (module == nullptr) return;
    auto* release = new Release{module, GetCurrentThreadId()};
    ++pendingReleases;
    HANDLE t = CreateThread(nullptr, 64 * 1024, &ReleaseWhenLeft, release, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (t != nullptr) {
        CloseHandle(t);
        return;
    }
    // No thread: keep the reference (the module stays loaded) rather than unmap running code.
    --pendingReleases;
    delete release;
}

int PendingModuleReleases() { return pendingReleases.load(); }

}  // namespace platform

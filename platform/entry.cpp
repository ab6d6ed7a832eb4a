#include "platform/entry.h"

#include <xmmintrin.h>

#include <atomic>

namespace platform {

namespace {

constexpr uint32_t kLibraryMxcsr = 0x1F80;  // all masked, nearest, no FTZ/DAZ, no flags
constexpr uint16_t kLibraryX87 = 0x037F;    // all masked, nearest, 64-bit precision

constexpr DWORD kReleasePollMs = 10;

std::atomic<int> callerDepth{0};
std::atomic<int> pendingReleases{0};

struct Release {
    HMODULE module;
    DWORD thread;
};


struct ImageRange {
    uintptr_t begin = 0, end = 0;
};

ImageRange ThisImage() {
    const auto base = reinterpret_cast<uintptr_t>(ThisModule());
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    return {base, base + nt->OptionalHeader.SizeOfImage};
}

// Whether `thread` is executing an instruction of the image now. While it is suspended nothing
// here takes a lock that it might hold (the loader's, the heap's).
bool RunsIn(DWORD thread, const ImageRange& image) {
    HANDLE h = OpenThread(THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT | THREAD_QUERY_INFORMATION, FALSE, thread);
    if (h == nullptr) return false;  // gone
    bool inside = false;
    CONTEXT context{};
    context.ContextFlags = CONTEXT_CONTROL;
    if (SuspendThread(h) != static_cast<DWORD>(-1)) {
        if (GetThreadContext(h, &context)) inside = context.Rip >= image.begin && context.Rip < image.end;
        ResumeThread(h);
    }
    CloseHandle(h);
    return inside;
}

DWORD WINAPI ReleaseWhenLeft(void* parameter) {
    const Release release = *static_cast<Release*>(parameter);
    delete static_cast<Release*>(parameter);
    // The caller's last instructions of this module run after its count went to zero; polled,
    // because a wake-up signalled from the caller would be a call out of the module after that.
    const ImageRange image = ThisImage();
    while (callerDepth.load() != 0 || RunsIn(release.thread, image)) Sleep(kReleasePollMs);
    --pendingReleases;
    FreeLibraryAndExitThread(release.module, 0);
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

CallerScope::CallerScope() { ++callerDepth; }

CallerScope::~CallerScope() { --callerDepth; }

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

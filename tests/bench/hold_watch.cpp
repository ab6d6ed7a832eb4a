#include "tests/bench/hold_watch.h"

#include <atomic>
#include <cstring>

namespace bench {

namespace {

using WaitFn = DWORD(WINAPI*)(HANDLE, DWORD);
using ReleaseFn = BOOL(WINAPI*)(HANDLE);

std::atomic<HANDLE> g_mutex{nullptr};
std::atomic<long long> g_longestTicks{0};
std::atomic<long long> g_holds{0};
// Per thread, because a mutex can be taken again by its owner: of wait, wait, release, release
// only the outer pair counts as a hold.
thread_local int t_depth = 0;
thread_local LARGE_INTEGER t_since{};

// The system's own, past any import slot: the module watched may be the one these wrappers are in.
WaitFn SystemWait() {
    static const auto f = reinterpret_cast<WaitFn>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "WaitForSingleObject")));
    return f;
}
ReleaseFn SystemRelease() {
    static const auto f = reinterpret_cast<ReleaseFn>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "ReleaseMutex")));
    return f;
}

long long Now() {
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return t.QuadPart;
}

DWORD WINAPI TimedWait(HANDLE h, DWORD ms) {
    const DWORD r = SystemWait()(h, ms);
    if (h == g_mutex.load() && (r == WAIT_OBJECT_0 || r == WAIT_ABANDONED) && t_depth++ == 0)
        t_since.QuadPart = Now();
    return r;
}

BOOL WINAPI TimedRelease(HANDLE h) {
    if (h == g_mutex.load() && t_depth > 0 && --t_depth == 0) {
        const long long held = Now() - t_since.QuadPart;
        for (long long seen = g_longestTicks.load(); held > seen && !g_longestTicks.compare_exchange_weak(seen, held);) {
        }
        ++g_holds;
    }
    return SystemRelease()(h);
}

// The import slot of `name` from KERNEL32 in `module`, or null.
void** ImportSlot(HMODULE module, const char* name) {
    auto* base = reinterpret_cast<BYTE*>(module);
    auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (dir.VirtualAddress == 0) return nullptr;
    for (auto* d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); d->Name != 0; ++d) {
        if (_stricmp(reinterpret_cast<const char*>(base + d->Name), "KERNEL32.dll") != 0) continue;
        // The loader has overwritten the slots with addresses, so names are read from the parallel
        // table.
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(byName->Name), name) == 0)
                return reinterpret_cast<void**>(&slots->u1.Function);
        }
    }
    return nullptr;
}

// Points the slot at `to`; `was` gets what it held.
bool Point(HMODULE module, const char* name, void* to, void** before = nullptr) {
    void** slot = ImportSlot(module, name);
    if (slot == nullptr) return false;
    if (before != nullptr) *before = *slot;
    DWORD was;
    // The import table may lie in read-only memory; its protection is put back afterwards.
    if (!VirtualProtect(slot, sizeof(void*), PAGE_READWRITE, &was)) return false;
    *slot = to;
    VirtualProtect(slot, sizeof(void*), was, &was);
    return true;
}

}  // namespace

HoldWatch::HoldWatch(HMODULE library, HANDLE mutex) : library_(library) {
    g_mutex = mutex;
    Reset();
    installed_ = library != nullptr &&
                 Point(library, "WaitForSingleObject", reinterpret_cast<void*>(&TimedWait), &wait_) &&
                 Point(library, "ReleaseMutex", reinterpret_cast<void*>(&TimedRelease), &release_);
}

// Goes by the saved targets and not by installed_, so a half-finished installation is undone too.
HoldWatch::~HoldWatch() {
    if (wait_ != nullptr) Point(library_, "WaitForSingleObject", wait_);
    if (release_ != nullptr) Point(library_, "ReleaseMutex", release_);
    g_mutex = nullptr;
}

void HoldWatch::Reset() {
    g_longestTicks = 0;
    g_holds = 0;
}

double HoldWatch::LongestUs() const {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    // At 10 MHz, 2500 ticks give 250 us.
    return 1e6 * static_cast<double>(g_longestTicks.load()) / static_cast<double>(f.QuadPart);
}

long long HoldWatch::Holds() const { return g_holds; }

}  // namespace bench

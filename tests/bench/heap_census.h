// Where a process's heap memory is, heap by heap: what each has committed, what its live blocks
// hold, and the block sizes that hold the most. Blocks of one size in the tens of thousands are
// one allocation per component; a block of a megabyte or more is one table for all of them. For
// finding where bytes go (the benchmark's --memory census), never for a figure of the table.
#pragma once

#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

namespace bench {

// The committed private memory by allocation (heaps' regions, their large blocks, stacks,
// bitmaps), at the moment a measure starts: what the census tells apart from what came later.
inline std::map<void*, long long> PrivateByAllocation() {
    std::map<void*, long long> byBase;
    MEMORY_BASIC_INFORMATION m;
    for (char* p = nullptr; VirtualQuery(p, &m, sizeof m) == sizeof m; p = static_cast<char*>(m.BaseAddress) + m.RegionSize) {
        if (m.State == MEM_COMMIT && m.Type == MEM_PRIVATE) byBase[m.AllocationBase] += static_cast<long long>(m.RegionSize);
        if (reinterpret_cast<uintptr_t>(p) > (uintptr_t{1} << 47)) break;
    }
    return byBase;
}
inline std::map<void*, long long>& CensusStart() {
    static std::map<void*, long long> start = PrivateByAllocation();
    return start;
}

// The threads of the process and the module each started in (a thread's stack is memory too).
inline void PrintThreads(FILE* out) {
    using QueryFn = LONG(WINAPI*)(HANDLE, int, void*, ULONG, ULONG*);
    const auto query = reinterpret_cast<QueryFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationThread")));
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    THREADENTRY32 te{};
    te.dwSize = sizeof te;
    std::fprintf(out, "threads:");
    for (BOOL ok = Thread32First(snap, &te); ok; ok = Thread32Next(snap, &te)) {
        if (te.th32OwnerProcessID != GetCurrentProcessId()) continue;
        void* start = nullptr;
        if (HANDLE t = OpenThread(THREAD_QUERY_INFORMATION, FALSE, te.th32ThreadID)) {
            if (query) query(t, 9, &start, sizeof start, nullptr);
            CloseHandle(t);
        }
        HMODULE m = nullptr;
        wchar_t name[MAX_PATH] = L"?";
        if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                               static_cast<LPCWSTR>(start), &m))
            GetModuleFileNameW(m, name, MAX_PATH);
        std::fprintf(out, " %lu@%ls+%llx", te.th32ThreadID, wcsrchr(name, L'\\') ? wcsrchr(name, L'\\') + 1 : name,
                     static_cast<unsigned long long>(static_cast<char*>(start) - reinterpret_cast<char*>(m)));
    }
    std::fprintf(out, "\n");
    CloseHandle(snap);
}

inline void PrintHeapCensus(const char* moment, int components, FILE* out = stderr) {
    PrintThreads(out);
    // What each allocation gained since the start, the largest first.
    std::map<void*, long long> byBase = PrivateByAllocation();
    for (const auto& [base, bytes] : CensusStart()) byBase[base] -= bytes;
    std::vector<std::pair<long long, void*>> bases;
    long long all = 0;
    for (const auto& [base, bytes] : byBase) {
        if (bytes == 0) continue;
        bases.emplace_back(bytes, base);
        all += bytes;
    }
    std::sort(bases.rbegin(), bases.rend());
    std::fprintf(out, "private committed since the start %+.1f B/c in %zu allocations; the largest:", double(all) / components, bases.size());
    for (size_t i = 0; i < bases.size() && i < 16; ++i) {
        // A thread's stack shows its guard page.
        bool guard = false;
        MEMORY_BASIC_INFORMATION r;
        for (char* p = static_cast<char*>(bases[i].second);
             VirtualQuery(p, &r, sizeof r) == sizeof r && r.AllocationBase == bases[i].second; p += r.RegionSize)
            guard = guard || (r.State == MEM_COMMIT && (r.Protect & PAGE_GUARD));
        std::fprintf(out, " %p:%.1f%s", bases[i].second, double(bases[i].first) / components, guard ? "(stack)" : "");
    }
    std::fprintf(out, "\n");
    HANDLE heaps[64];
    const DWORD count = std::min<DWORD>(GetProcessHeaps(64, heaps), 64);
    std::fprintf(out, "census %s (%d components): %lu heaps:", moment, components, count);
    for (DWORD h = 0; h < count; ++h) std::fprintf(out, " %p", heaps[h]);
    std::fprintf(out, "\n");
    for (DWORD h = 0; h < count; ++h) {
        long long committed = 0, busy = 0, blocks = 0, large = 0;
        std::map<size_t, std::pair<long long, long long>> bySize;  // size -> blocks, bytes
        PROCESS_HEAP_ENTRY e{};
        if (!HeapLock(heaps[h])) continue;
        while (HeapWalk(heaps[h], &e)) {
            if (e.wFlags & PROCESS_HEAP_REGION) committed += e.Region.dwCommittedSize;
            if (e.wFlags & PROCESS_HEAP_ENTRY_BUSY) {
                busy += e.cbData;
                // Blocks this large live outside the heap's regions, in memory of their own.
                if (e.cbData >= 0xff000) large += e.cbData;
                ++blocks;
                auto& s = bySize[e.cbData];
                ++s.first;
                s.second += e.cbData;
            }
        }
        HeapUnlock(heaps[h]);
        if (busy < 64 * 1024 && committed < 1024 * 1024) continue;
        std::fprintf(out, "  heap %p%s: regions committed %.1f B/c, large blocks %.1f B/c, live %lld blocks, %.1f B/c\n",
                     heaps[h], heaps[h] == GetProcessHeap() ? " (process)" : "", double(committed) / components,
                     double(large) / components, blocks, double(busy) / components);
        std::vector<std::pair<long long, size_t>> top;
        for (const auto& [size, s] : bySize) top.emplace_back(s.second, size);
        std::sort(top.rbegin(), top.rend());
        for (size_t i = 0; i < top.size() && i < 12; ++i) {
            const auto& s = bySize[top[i].second];
            std::fprintf(out, "    %8zu B x %6lld = %.2f B/c\n", top[i].second, s.first, double(s.second) / components);
        }
    }
}

}  // namespace bench

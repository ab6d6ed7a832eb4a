// A host whose process ends while the library is giving its references back. The thread that ends
// the process takes the loader lock and then ends every other thread wherever it is; a thread of
// the host that the library's helper had suspended at that moment would stay suspended, and the
// process would never end. Here a host thread holds the loader lock as that exit does and watches
// another host thread that the helper keeps looking at.
#include <atomic>
#include <string>

#include "tests/hostile/harness.h"

namespace hostile {

namespace {

using LockFn = LONG(WINAPI*)(ULONG flags, ULONG* state, ULONG_PTR* cookie);
using UnlockFn = LONG(WINAPI*)(ULONG flags, ULONG_PTR cookie);

template <class F>
F FromNtdll(const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), name)));
}

// A host thread that calls the library over and over: its DoClick (which reaches out, to the host's
// window) keeps the thread's reference to the module, and the helper looks at the thread, once it
// has called nothing for a while, to see that it has left the library's code before it gives that
// reference back. Calls that reach nothing outside follow, so that it is often idle in the image.
class Caller {
public:
    explicit Caller(Plugin& plugin) : plugin_(plugin) {
        plugin_.CreatePlugin(&object_);
        thread_ = CreateThread(nullptr, 0, &Caller::Run, this, 0, nullptr);
    }
    ~Caller() {
        stop_ = true;
        WaitForSingleObject(thread_, INFINITE);
        CloseHandle(thread_);
        object_->Release();
    }
    // Suspended, and seen by the helper as executing an instruction of the library: the thread
    // is stopped wherever it is and its instruction pointer set to the library's export (restored
    // by Unpark). Catching it inside by chance took thousands of looks, each a few round trips
    // to the server, which a loaded machine makes long.
    bool ParkInside(HMODULE library) {
        if (SuspendThread(thread_) == static_cast<DWORD>(-1)) return false;
        saved_ = CONTEXT{};
        saved_.ContextFlags = CONTEXT_CONTROL;
        if (GetThreadContext(thread_, &saved_)) {
            CONTEXT inside = saved_;
            inside.Rip = reinterpret_cast<DWORD64>(reinterpret_cast<void*>(plugin_.GetTypOp));
            if (Contains(library, inside.Rip) && SetThreadContext(thread_, &inside)) return true;
        }
        ResumeThread(thread_);
        return false;
    }
    void Unpark() {
        SetThreadContext(thread_, &saved_);
        ResumeThread(thread_);
    }
    // Whether, within `ms`, anyone but this host had the thread suspended too: sampled by
    // suspending it once more, which gives the count before.
    bool SuspendedByAnotherWithin(DWORD ms) const {
        const DWORD until = GetTickCount() + ms;
        do {
            const DWORD before = SuspendThread(thread_);
            ResumeThread(thread_);
            if (before != static_cast<DWORD>(-1) && before > 1) return true;
        } while (static_cast<LONG>(until - GetTickCount()) > 0);
        return false;
    }

private:
    static bool Contains(HMODULE library, DWORD64 address) {
        const auto base = reinterpret_cast<uintptr_t>(library);
        const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(
            base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
        return address >= base && address < base + nt->OptionalHeader.SizeOfImage;
    }
    static DWORD WINAPI Run(void* self) {
        auto& c = *static_cast<Caller*>(self);
        // Calls in bursts, so that references wait wherever it is parked, and pauses, so that the
        // helper keeps up however loaded the machine is.
        while (!c.stop_) {
            c.object_->DoClick(0, 0, nullptr, nullptr, nullptr, nullptr);  // no components: an error line
            for (int k = 0; k < 200; ++k) c.plugin_.GetTypOp();
            Sleep(5);
        }
        return 0;
    }
    Plugin& plugin_;
    varnodelt::IUtilLog* object_ = nullptr;
    std::atomic<bool> stop_{false};
    HANDLE thread_ = nullptr;
    CONTEXT saved_{};
};

}  // namespace

// While a thread holds the loader lock, as the one that ends the process does before it ends the
// others, the library's helper stops no other thread to look at it; it looks again once the lock
// is free. Seen first without the lock, so that the watch is known to see the helper at all.
void NoThreadStoppedWhileTheLoaderLockIsHeld(Checks& c) {
    const auto lock = FromNtdll<LockFn>("LdrLockLoaderLock");
    const auto unlock = FromNtdll<UnlockFn>("LdrUnlockLoaderLock");
    if (!c.Expect(lock && unlock, "the loader lock's functions")) return;
    const int threads = ThreadsOfThisProcess();
    {
        Plugin plugin;
        Caller caller(plugin);
        bool watched = false;
        // It is looked at only while it keeps a reference and is idle: if it was parked inside
        // DoClick, it runs and calls again before it is parked again. Bounded so that the
        // scenario ends within 30 s: 20 attempts of at most 320 ms, then the waits below.
        for (int attempt = 0; attempt < 20 && !watched; ++attempt) {
            Sleep(20);
            if (!caller.ParkInside(plugin.Module)) break;
            watched = caller.SuspendedByAnotherWithin(300);
            if (!watched) caller.Unpark();
        }
        if (!c.Expect(watched, "the helper looks at a thread that called the library")) return;
        ULONG state = 0;
        ULONG_PTR cookie = 0;
        lock(0, &state, &cookie);
        const bool stoppedMeanwhile = caller.SuspendedByAnotherWithin(300);
        unlock(0, cookie);
        c.Expect(!stoppedMeanwhile, "no thread stopped by the helper while the loader lock is held");
        c.Expect(caller.SuspendedByAnotherWithin(1000), "the helper looks at it again once the lock is free");
        caller.Unpark();
    }
    c.Expect(PumpUntil([] { return !LibraryMapped(); }, 5000), "unmapped once the calls ended");
    c.Expect(PumpUntil([&] { return ThreadsOfThisProcess() <= threads; }, 5000), "no thread left");
}

}  // namespace hostile

// Host threads that call the library in tight loops for seconds, beside threads that allocate:
// what the library holds (references, handles, threads) stays bounded, and it unmaps within a
// second of the host's last release; a process that ends in the middle of such a storm ends.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <winternl.h>

#include "tests/hostile/harness.h"

namespace hostile {

namespace {

// The index of a handle made now: under Wine it follows the number of handles the process holds
// (GetProcessHandleCount answers 0 there).
uintptr_t HandleIndexNow() {
    HANDLE probe = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    const uintptr_t index = reinterpret_cast<uintptr_t>(probe) / 4;
    CloseHandle(probe);
    return index;
}

// The loader's count of references to `module`: Wine keeps it in the 16-bit LoadCount of the
// module's loader entry (x64 offsets: DllBase at 0x30, LoadCount at 0x6C), where a count that
// passes 32,767 wraps. -1 when the module is not loaded.
// GCC 12 takes the TEB read through gs for an access of a zero-length array.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
int LoaderCount(HMODULE module) {
    const auto* peb = NtCurrentTeb()->ProcessEnvironmentBlock;
    const LIST_ENTRY* head = &peb->Ldr->InMemoryOrderModuleList;
    for (const LIST_ENTRY* e = head->Flink; e != head; e = e->Flink) {
        const char* entry = reinterpret_cast<const char*>(e) - 0x10;
        if (*reinterpret_cast<void* const*>(entry + 0x30) == module) return *reinterpret_cast<const int16_t*>(entry + 0x6C);
    }
    return -1;
}
#pragma GCC diagnostic pop

// The storm's threads, each calling one kind of entry in a loop until stopped. `pinned` adds a
// thread whose DoClick (no components: an error line sent to the host's window) reaches out, in
// bursts with pauses, so that its pin is sometimes idle and looked at.
class Storm {
public:
    Storm(Host& host, bool pinned) {
        Plugin& p = host.plugin;
        varnodelt::IUtilLog* object = host.object;
        Spawn([&p] { return p.GetTypOp() == 9; });
        Spawn([&p] {
            wchar_t text[64];
            uint64_t bitmap = 0;
            p.GetParam(text, 64, &bitmap, 9);
            const bool made = bitmap != 0;
            p.SupImage(&bitmap);
            return made && bitmap == 0;
        });
        Spawn([&p] {
            uint8_t d[5][64];
            p.Identity(d[0], 63, d[1], 63, d[2], 63, d[3], 63, d[4], 63);
            return d[4][0] == 9 && std::memcmp(d[4] + 1, "Varnodelt", 9) == 0;
        });
        Spawn([object] { return object->Caption() != nullptr && object->Bitmap() != 0; });
        const HWND window = host.window.Handle();
        if (pinned) {
            Spawn([object, window] {
                for (int k = 0; k < 20; ++k) object->DoClick(reinterpret_cast<uint64_t>(window), 0, nullptr, nullptr, nullptr, nullptr);
                Sleep(25);
                return true;
            });
        }
        for (int k = 0; k < 2; ++k) {
            ++running_;
            threads_.emplace_back([this, k] {
                std::vector<std::unique_ptr<char[]>> kept(64);
                unsigned seed = 1234u + k;
                while (!stop_) {
                    seed = seed * 1103515245u + 12345u;
                    kept[seed % 64] = std::make_unique<char[]>(16 + (seed >> 8) % 65536);
                }
                --running_;
            });
        }
    }
    ~Storm() { Stop(); }
    // Pumps while the threads end: the DoClick thread may be waiting for this one's answer.
    void Stop() {
        stop_ = true;
        PumpUntil([this] { return running_.load() == 0; }, 10000);
        for (auto& t : threads_)
            if (t.joinable()) t.join();
    }
    long Calls() const { return calls_; }
    long Wrong() const { return wrong_; }
    // The threads go on until the process ends.
    void Abandon() {
        for (auto& t : threads_) t.detach();
    }

private:
    template <class F>
    void Spawn(F call) {
        ++running_;
        threads_.emplace_back([this, call] {
            while (!stop_) {
                if (!call()) ++wrong_;
                ++calls_;
            }
            --running_;
        });
    }
    std::atomic<bool> stop_{false};
    std::atomic<long> calls_{0}, wrong_{0};
    std::atomic<int> running_{0};
    std::vector<std::thread> threads_;
};

}  // namespace

// Four host threads calling GetTypOp, GetParam and SupImage, Identity, Caption and Bitmap, a fifth
// DoClick, beside two that allocate, for 2.5 s: the handles and threads of the process stay
// within a few of what they were, every answer is right, and once the host lets go the library
// unmaps within a second (a loader's count that wrapped or stuck would keep it mapped).
void CallStormsHoldBoundedReferences(Checks& c) {
    const int threads = ThreadsOfThisProcess();
    const uintptr_t handles = HandleIndexNow();
    {
        Host host(L"testmath.dll", 1);
        uintptr_t mostHandles = 0;
        int mostThreads = 0;
        // CreatePlugin's reference goes back once this thread has left the library: the host's alone.
        c.Expect(PumpUntil([&] { return LoaderCount(host.plugin.Module) == 1; }, 1000), "the host's reference alone");
        const int references = LoaderCount(host.plugin.Module);
        int mostReferences = references, leastReferences = references;
        long calls = 0, wrong = 0;
        {
            Storm storm(host, true);
            const DWORD until = GetTickCount() + 2500;
            while (static_cast<LONG>(until - GetTickCount()) > 0) {
                PumpFor(50);  // the DoClick thread's lines
                mostHandles = std::max(mostHandles, HandleIndexNow());
                mostThreads = std::max(mostThreads, ThreadsOfThisProcess());
                const int count = LoaderCount(host.plugin.Module);
                mostReferences = std::max(mostReferences, count);
                leastReferences = std::min(leastReferences, count);
            }
            storm.Stop();
            calls = storm.Calls();
            wrong = storm.Wrong();
        }
        std::printf("storm: %ld calls; handle index %zu before, %zu at most; threads %d before, %d at most; "
                    "loader's count %d before, %d to %d during\n",
                    calls, static_cast<size_t>(handles), static_cast<size_t>(mostHandles), threads, mostThreads,
                    references, leastReferences, mostReferences);
        c.Expect(calls > 10000, "the storm called (" + std::to_string(calls) + " calls)");
        c.Expect(wrong == 0, "every answer right (" + std::to_string(wrong) + " wrong)");
        // The host window, the library's helper and the storm's threads: a handle per call would
        // be tens of thousands.
        c.Expect(mostHandles < handles + 200, "handles bounded (" + std::to_string(handles) + " before, at most " +
                                                  std::to_string(mostHandles) + " during)");
        c.Expect(mostThreads <= threads + 7 + 3, "threads bounded (" + std::to_string(threads) + " before, at most " +
                                                     std::to_string(mostThreads) + " during)");
        // The host's, and at most one for the DoClick thread: none for the calls that reach nothing
        // outside, whatever their number.
        c.Expect(leastReferences >= references && mostReferences <= references + 1,
                 "the loader's count bounded (" + std::to_string(references) + " before, " +
                     std::to_string(leastReferences) + " to " + std::to_string(mostReferences) + " during)");
        c.Expect(host.window.Lines().size() > 0, "the DoClick thread's error lines arrived");
        host.object->Release();
        host.object = nullptr;
        FreeLibrary(host.plugin.Module);
        host.plugin.Module = nullptr;
        c.Expect(PumpUntil([] { return !LibraryMapped(); }, 1000), "unmapped within a second of the host's last release");
    }
    c.Expect(PumpUntil([&] { return ThreadsOfThisProcess() <= threads; }, 1500), "no thread left");
    c.Expect(HandleIndexNow() < handles + 16, "no handle left");
}

// The process ends while the storm goes on: the host's exit ends every thread wherever it is,
// inside the library or stopped by its helper, and the process is gone.
void ProcessExitInTheMiddleOfACallStorm(Checks& c) {
    auto* host = new Host(L"testmath.dll", 1);  // the process's end takes it
    auto* storm = new Storm(*host, true);
    PumpFor(1000);
    if (!c.Expect(storm->Calls() > 1000, "the storm called")) {
        storm->Stop();
        return;
    }
    storm->Abandon();
    std::printf("scenario process_exit_in_the_middle_of_a_call_storm: ok\n");
    std::fflush(stdout);
    ExitProcess(0);
}

}  // namespace hostile

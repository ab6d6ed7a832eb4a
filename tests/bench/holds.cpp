/*
 * Puts the panel through a set of actions while two threads time their waits, one on the library's
 * mutex and one on a private mutex as the floor. MeasureAll passes each action to Repeat, which
 * runs Sample several times and reduces the results to medians and maxima. The actions send input
 * straight to the panel's window from the thread that owns it, and pump messages where the panel
 * needs time to work. If the import wrappers could be installed, the library's own hold times are
 * added.
 */
#include "tests/bench/holds.h"

#include <oleacc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "hostkit/pump.h"
#include "tests/bench/hold_watch.h"
#include "tests/support/dialogs.h"

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;

double Us(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

constexpr DWORD kRefreshMs = 1000;
constexpr int kCopies = 3;
constexpr int kTurns = 200;
// Odd, so that the median is one of the measured values.
constexpr int kRepeats = 5;

void Press(HWND panel, POINT at) {
    SendMessageW(panel, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    SendMessageW(panel, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
}

// In the second message bits 30 and 31 say that the key was down before and is now being released.
void Key(HWND panel, UINT vk) {
    SendMessageW(panel, WM_KEYDOWN, vk, 1);
    SendMessageW(panel, WM_KEYUP, vk, 1 | (1u << 30) | (1u << 31));
}

}  // namespace

// The simulation: takes the mutex, holds it for a moment's work, gives it back, does some work
// of its own outside it, again and again; each wait for the mutex is timed.
HoldBench::Once HoldBench::Sample(void (HoldBench::*act)()) {
    Once f;
    std::atomic<bool> stop{false};
    struct Waits {
        std::atomic<int> count{0};
        std::atomic<double> longest{0};
    } maths, alone;
    // Created unowned and known only to the floor thread, so nobody competes for it.
    HANDLE own = CreateMutexW(nullptr, FALSE, nullptr);
    auto simulate = [&](HANDLE mutex, Waits& w) {
        while (!stop) {
            const auto t0 = Clock::now();
            // Any other result ends the thread's loop, an abandoned mutex included.
            if (WaitForSingleObject(mutex, INFINITE) != WAIT_OBJECT_0) break;
            const double us = Us(Clock::now() - t0);
            ReleaseMutex(mutex);
            ++w.count;
            // Each Waits has a single writing thread, so the separate compare and store can't lose
            // a larger value.
            if (us > w.longest) w.longest = us;
            // Spins for the 50 us, as a sleep is too coarse for so short a time.
            const auto until = Clock::now() + std::chrono::microseconds(50);
            while (Clock::now() < until) {
            }
        }
    };
    // Both threads start before the action's clock does; std::ref is needed because the atomics
    // can't be copied into a thread.
    std::thread simulation(simulate, mutex_, std::ref(maths));
    std::thread floor(simulate, own, std::ref(alone));
    const auto t0 = Clock::now();
    (this->*act)();
    f.actionMs = Us(Clock::now() - t0) / 1000;
    stop = true;
    // The panel's thread may be waited for by the simulation: it keeps handling messages.
    hostkit::PumpUntil([&] { return false; }, 20);
    // Both threads must have ended before the mutex is closed and their totals are read.
    simulation.join();
    floor.join();
    CloseHandle(own);
    f.waits = maths.count;
    f.longestUs = maths.longest;
    f.floorUs = alone.longest;
    return f;
}

HoldFigure HoldBench::Repeat(const std::string& action, void (HoldBench::*act)()) {
    HoldFigure f;
    f.action = action;
    // Reset once per action and not per repeat, so the library's longest hold and its count cover
    // all the repeats.
    if (watch_ != nullptr) watch_->Reset();
    std::vector<double> longest, floor, took;
    for (int k = 0; k < kRepeats; ++k) {
        const Once o = Sample(act);
        f.waits += o.waits;
        longest.push_back(o.longestUs);
        floor.push_back(o.floorUs);
        took.push_back(o.actionMs);
    }
    // Sorts a copy and takes the middle: 40, 45, 50, 90 and 900 give 50, while the maximum beside
    // it still shows the 900.
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    f.longestUs = median(longest);
    f.longestMaxUs = *std::max_element(longest.begin(), longest.end());
    f.floorUs = median(floor);
    f.floorMaxUs = *std::max_element(floor.begin(), floor.end());
    f.actionMs = median(took);
    // Without a watch heldMaxUs stays at -1, which PrintHolds shows as "not timed".
    if (watch_ != nullptr) {
        f.heldMaxUs = watch_->LongestUs();
        f.holds = watch_->Holds();
    }
    return f;
}

void HoldBench::RecordedPasses() {
    wchar_t full[MAX_PATH] = {};
    GetFullPathNameW(L"record-holds.csv", MAX_PATH, full, nullptr);
    DeleteFileW(full);
    Press(panel_, onOff_);
    // The helper must be running before Ctrl+R is sent: SendMessageW returns only once the key has
    // been handled, so this thread can't answer the dialog itself.
    std::thread user = testhost::AnswerSaveAs(GetCurrentThreadId(), full, nullptr);
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    // Sent key messages don't change the keyboard state, so Ctrl is marked as down by its high bit
    // in this thread's table and cleared again after the key.
    keys[VK_CONTROL] = 0x80;
    SetKeyboardState(keys);
    Key(panel_, 'R');
    keys[VK_CONTROL] = 0;
    SetKeyboardState(keys);
    user.join();
    hostkit::PumpFor(kRefreshMs);
    Press(panel_, onOff_);  // the end of the run ends the recording
    hostkit::PumpFor(100);
    DeleteFileW(full);
}

// The baseline: the same second of pumping as in a run, with no input to the panel.
void HoldBench::Nothing() { hostkit::PumpFor(kRefreshMs); }

// The same button starts and stops the run, so the presses must stay paired for the next action to
// find the panel stopped.
void HoldBench::RefreshPasses() {
    Press(panel_, onOff_);
    hostkit::PumpFor(kRefreshMs);
    Press(panel_, onOff_);
    hostkit::PumpFor(100);
}

void HoldBench::CopyTable() {
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    keys[VK_CONTROL] = 0x80;
    SetKeyboardState(keys);
    for (int k = 0; k < kCopies; ++k) Key(panel_, 'C');
    keys[VK_CONTROL] = 0;
    SetKeyboardState(keys);
}

// During a run, so that every control out of view that shows a received value is read.
void HoldBench::AccessibilityWalk() {
    IAccessible* client = nullptr;
    // Returns before the first press, so a failure doesn't leave a run going.
    if (FAILED(AccessibleObjectFromWindow(panel_, OBJID_CLIENT, __uuidof(IAccessible), reinterpret_cast<void**>(&client))))
        return;
    Press(panel_, onOff_);
    long n = 0;
    client->get_accChildCount(&n);
    // Child ids count from 1, as 0 stands for the object itself.
    for (long id = 1; id <= n; ++id) {
        VARIANT child;
        child.vt = VT_I4;
        child.lVal = id;
        BSTR value = nullptr;
        if (SUCCEEDED(client->get_accValue(child, &value))) SysFreeString(value);
        VARIANT state;
        VariantInit(&state);
        client->get_accState(child, &state);
    }
    client->Release();
    Press(panel_, onOff_);
    hostkit::PumpFor(100);
}

// The first dial (the fifth component) focused by a click on its centre, then turned by keys.
void HoldBench::DialTurns() {
    // The y offsets add up to 165, in client coordinates, so the point depends on the panel's
    // layout and on it not being scrolled.
    constexpr POINT kDial{30, 55 + 18 + 31 + 18 + 18 + 25};
    Press(panel_, kDial);
    // Up and down alternate, 100 of each, so the dial swings about its starting value and doesn't
    // run to an end stop.
    for (int k = 0; k < kTurns; ++k) Key(panel_, k % 2 ? VK_DOWN : VK_UP);
}

std::vector<HoldFigure> HoldBench::MeasureAll() {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // GetModuleHandleW doesn't load the library; if it isn't in the process yet, the watch isn't
    // installed and the holds go untimed.
    HoldWatch watch(GetModuleHandleW(L"varnodelt.dll"), mutex_);
    if (watch.Installed()) watch_ = &watch;
    std::vector<HoldFigure> figures;
    figures.push_back(Repeat("nothing", &HoldBench::Nothing));
    figures.push_back(Repeat("refresh passes, 1 s of a run", &HoldBench::RefreshPasses));
    figures.push_back(Repeat("Ctrl+C, the table copied 3 times", &HoldBench::CopyTable));
    figures.push_back(Repeat("accessibility walk: value and state of every child", &HoldBench::AccessibilityWalk));
    figures.push_back(Repeat("a dial turned 200 steps by keys", &HoldBench::DialTurns));
    figures.push_back(Repeat("recording, 1 s of a run (every component read in batches)", &HoldBench::RecordedPasses));
    // The watch is a local, so the member must not keep pointing at it after the return.
    watch_ = nullptr;
    CoUninitialize();
    return figures;
}

void PrintHolds(int components, const std::vector<HoldFigure>& figures) {
    std::printf("\nThe maths mutex at %d components (limit of a hold: 1 ms), each action %d times. Longest wait: "
                "as a simulation thread that times its own waits sees it (median of the repeats' longest / the "
                "longest of all); floor: a thread doing the same at the same moments with a mutex of its own, "
                "which only the system delays; held: the library's longest hold of all, timed in its own thread "
                "from the wait's return to the release:\n\n",
                components, kRepeats);
    std::printf("| while the panel does | waits timed | longest wait | floor | wait / floor (medians) | "
                "held by the library (holds) | held / 1 ms | the action took |\n");
    std::printf("|---|---:|---:|---:|---:|---:|---:|---:|\n");
    for (const HoldFigure& f : figures) {
        char held[64] = "not timed";
        if (f.heldMaxUs >= 0) std::snprintf(held, sizeof held, "%.0f us (%lld)", f.heldMaxUs, f.holds);
        // Dividing microseconds by 1000 gives the share of the 1 ms limit: a hold of 250 us prints
        // 0.25. An untimed hold prints 0.00 there, and so does the wait ratio when the floor is
        // zero.
        std::printf("| %s | %d | %.0f / %.0f us | %.0f / %.0f us | %.2f | %s | %.2f | %.0f ms |\n", f.action.c_str(),
                    f.waits, f.longestUs, f.longestMaxUs, f.floorUs, f.floorMaxUs,
                    f.floorUs > 0 ? f.longestUs / f.floorUs : 0.0, held, std::max(f.heldMaxUs, 0.0) / 1000,
                    f.actionMs);
    }
}

}  // namespace bench

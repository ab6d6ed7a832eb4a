// Scenarios of a host that frees the library inside the library's own call, lets the thread that
// opened the panel end, has sibling libraries or its own answers raise structured exceptions, or
// calls DoClick from a second thread.
#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include <xmmintrin.h>

#include "tests/hostile/harness.h"

namespace hostile {

namespace {

const std::wstring kPrefix = kLinePrefix;

bool WaitForLines(Host& host, size_t lines) {
    return PumpUntil([&] { return host.window.Lines().size() >= lines; }, 3000);
}

bool ThreadsBackTo(int threads) {
    return PumpUntil([&] { return ThreadsOfThisProcess() <= threads; }, 1500);
}

// One run from the button of the panel on this thread, its three lines awaited.
bool OneRun(Host& host) {
    const size_t before = host.window.Lines().size();
    host.ClickOnOff();
    PumpFor(60);
    host.ClickOnOff();
    return WaitForLines(host, before + 3);
}

// A host thread of its own: runs `body` with a message loop of its own until asked to end, then
// ends as `end` says.
class HostThread {
public:
    enum End { Returns, ExitsUnseen };
    HostThread(std::function<void()> body, std::function<void()> atEnd, End end)
        : body_(std::move(body)), atEnd_(std::move(atEnd)), end_(end) {
        thread_ = CreateThread(nullptr, 0, &HostThread::Run, this, 0, nullptr);
    }
    ~HostThread() {
        Finish();
        CloseHandle(thread_);
        CloseHandle(quit_);
    }
    // Pumps this thread until the body has run.
    bool Started() { return PumpUntil([&] { return started_.load(); }, 5000); }
    // Asks the thread to end and pumps this one until it has.
    bool Finish() {
        SetEvent(quit_);
        return PumpUntil([&] { return WaitForSingleObject(thread_, 0) == WAIT_OBJECT_0; }, 5000);
    }
    DWORD Id() const { return GetThreadId(thread_); }

private:
    static DWORD WINAPI Run(void* p) {
        auto& self = *static_cast<HostThread*>(p);
        self.body_();
        self.started_ = true;
        while (MsgWaitForMultipleObjects(1, &self.quit_, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0) {
            MSG m;
            while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
        }
        // No clean-up at all: the system destroys this thread's windows without a message.
        if (self.end_ == ExitsUnseen) ExitThread(0);
        if (self.atEnd_) self.atEnd_();
        return 0;
    }
    std::function<void()> body_, atEnd_;
    End end_;
    HANDLE quit_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<bool> started_{false};
    HANDLE thread_ = nullptr;
};

}  // namespace

// The host frees its last reference to the library in its answer to a message that a call of the
// library sends: the call returns normally, and once its code is left the library is unmapped
// within a second, with no thread left. A panel left open keeps it until the panel is closed.
void FreedInsideTheLibrarysOwnCall(Checks& c) {
    struct Case {
        const char* name;
        UINT at;
        int components;   // for DoClick
        LRESULT language;
        bool run;         // freed during a run started from the button
    };
    const Case cases[] = {
        {"the language, then a panel", WM_HOST_LANG, 1, 9, false},
        {"the language answered 0, then the error line", WM_HOST_LANG, 1, 0, false},
        {"the language answered beyond 16 bits, then the range error", WM_HOST_LANG, 1, 70000, false},
        {"the buffer for the line of no components", WM_HOST_BUFFER, 0, 9, false},
        {"the line of no components", WM_HOST_LOG, 0, 9, false},
        {"the buffer given back", WM_HOST_DONE, 0, 9, false},
        {"the start of a run", WM_HOST_RUN, 1, 9, true},
        {"the start line of a run", WM_HOST_LOG, 1, 9, true},
    };
    RangeErrors raised;
    for (const Case& k : cases) {
        const std::string in = std::string(" (") + k.name + ")";
        const int threads = ThreadsOfThisProcess();
        {
            Host host(L"testmath.dll", 1);
            host.Describe(0, KindLed, Visual(0, 0, 0xFF));
            host.window.Language = k.language;
            if (k.run) {
                host.Click();
                if (!c.Expect(host.Panel() != nullptr, "the panel opened" + in)) return;
                host.LetGoAt = k.at;
                c.Expect(OneRun(host), "the run's start, stop and end lines" + in);
            } else {
                host.LetGoAt = k.at;
                host.Click(k.components);  // a crash here fails the scenario
            }
            c.Expect(host.Unloaded(), "the host let go" + in);
            if (host.Panel() != nullptr) {
                c.Expect(LibraryMapped(), "an open panel keeps the library" + in);
                host.Close();
            }
        }
        c.Expect(PumpUntil([] { return !LibraryMapped(); }, 1000), "unmapped within a second" + in);
        c.Expect(ThreadsBackTo(threads), "no thread left" + in);
    }
    c.Expect(raised.Count() == 1, "the one range error reached the host");
}

// Calls of the host's while a panel is open hand their references over while the panel's window
// holds one of its own; however many, they are all given back once the panel is closed after the
// host let go: unmapped within a second, no thread left.
void CallsWhileAPanelIsOpenAreGivenBackAtItsClose(Checks& c) {
    for (const int calls : {1, 200}) {
        const std::string in = " (" + std::to_string(calls) + " calls)";
        const int threads = ThreadsOfThisProcess();
        {
            Host host(L"testmath.dll", 1);
            host.Describe(0, KindLed, Visual(0, 0, 0xFF));
            host.Click();
            if (!c.Expect(host.Panel() != nullptr, "the panel opened" + in)) return;
            for (int k = 0; k < calls; ++k) c.Expect(host.plugin.GetTypOp() == 9, "GetTypOp answered" + in);
            host.object->Release();
            host.object = nullptr;
            FreeLibrary(host.plugin.Module);
            host.plugin.Module = nullptr;
            c.Expect(!PumpUntil([] { return !LibraryMapped(); }, 200), "the open panel keeps the library" + in);
            host.Close();
        }
        c.Expect(PumpUntil([] { return !LibraryMapped(); }, 1000), "unmapped within a second" + in);
        c.Expect(ThreadsBackTo(threads), "no thread left" + in);
    }
}

// The host thread that opened the panel ends during a run without a word. The refresh thread
// ends; the next DoClick, from another thread, stops the run as the button would (Off line, end
// line, parameter 0) and opens a new panel that works; nothing of the old one is left behind.
void ThreadThatOpenedThePanelEnds(Checks& c) {
    const int threads = ThreadsOfThisProcess();
    {
        Host host(L"testmath.dll", 2);
        host.Describe(0, KindLed, Visual(0, 0, 0xFF));
        host.Describe(1, KindBar, Visual(10, 50));
        HostThread opener([&] { host.Click(), host.ClickOnOff(); }, nullptr, HostThread::ExitsUnseen);
        if (!c.Expect(opener.Started(), "the thread opened its panel")) return;
        c.Expect(host.params[30] == 1.0 && PanelWindows() == 1, "a run on its panel");
        PumpFor(150);
        c.Expect(opener.Finish(), "the thread ended");
        c.Expect(PanelWindows() == 0, "its panel's window went with it");
        // Every thread but this one's: the refresh thread has noticed and ended.
        c.Expect(ThreadsBackTo(threads), "the refresh thread ended");

        host.Click();
        if (!c.Expect(host.Panel() != nullptr, "a new panel from this thread")) return;
        const auto lines = host.window.Lines();
        c.Expect(lines.size() == 3 && lines[0] == kPrefix + L"On" && lines[1] == kPrefix + L"Off" &&
                     lines[2].rfind(kPrefix + L"End ", 0) == 0,
                 "the old run's start, stop and end lines");
        c.Expect(host.params[30] == 0.0, "the old run's stop in the parameter");
        c.Expect(OneRun(host), "the new panel runs");
        host.Close();
    }
    c.Expect(PumpUntil([] { return !LibraryMapped(); }, 1000), "unmapped: no reference of the old panel left");
    c.Expect(ThreadsBackTo(threads), "no thread left");
}

// A sibling library's function or the host's answer raises an access violation or an exception
// of its own. At construction, DoClick fails as for any failure (one kFailureException), with no
// window left, and the next DoClick works. At a dial's turn, the handler ends and the maths mutex
// is free. Nothing keeps the library mapped afterwards.
void ForeignExceptionsAreContained(Checks& c) {
    enum Where { CompoVisual, ElcAtConstruction, MathLockAtConstruction, ElcAtATurn, HostLanguage, HostRun };
    struct Case {
        const char* name;
        Where where;
        int fault;  // 1 an access violation, 2 a RaiseException, 3 0/0 under the host's traps
    };
    const Case cases[] = {
        {"TypeCompoVisual, access violation", CompoVisual, 1},
        {"TypeCompoVisual, RaiseException", CompoVisual, 2},
        {"FloatToStrElc at construction, access violation", ElcAtConstruction, 1},
        {"FloatToStrElc at construction, RaiseException", ElcAtConstruction, 2},
        {"MathLock, access violation", MathLockAtConstruction, 1},
        {"MathLock, RaiseException", MathLockAtConstruction, 2},
        {"FloatToStrElc at a dial's turn, access violation", ElcAtATurn, 1},
        {"FloatToStrElc at a dial's turn, RaiseException", ElcAtATurn, 2},
        {"the host's answer to the language, access violation", HostLanguage, 1},
        {"the host's answer to a start, RaiseException", HostRun, 2},
        // A host with traps unmasked: the calls out run under its state, so 0/0 traps there.
        {"TypeCompoVisual, 0/0 under the host's traps", CompoVisual, 3},
        {"FloatToStrElc at construction, 0/0 under the host's traps", ElcAtConstruction, 3},
        {"FloatToStrElc at a dial's turn, 0/0 under the host's traps", ElcAtATurn, 3},
        {"the host's answer to the language, 0/0 under its traps", HostLanguage, 3},
    };
    const int threads = ThreadsOfThisProcess();
    for (const Case& k : cases) {
        const std::string in = std::string(" (") + k.name + ")";
        RangeErrors raised;
        {
            Host host(L"testmath.dll", 2);
            host.Describe(0, KindLed, Visual(0, 0, 0xFF));
            host.Describe(1, KindDial, Visual(0, 10, 0, 0, 1, false, L"V", true));  // its label from FloatToStrElc
            bool hostFaults = false;
            host.window.OnMessage = [&](const Received& m) {
                const bool at = (k.where == HostLanguage && m.Msg == WM_HOST_LANG) ||
                                (k.where == HostRun && m.Msg == WM_HOST_RUN && m.WParam == 1);
                if (!hostFaults || !at) return;
                volatile int* volatile nowhere = nullptr;
                if (k.fault == 1) *nowhere = 1;
                volatile double zero = 0.0;
                if (k.fault == 3) {
                    zero = zero / zero;  // quietly NaN where the host's traps were not in force
                    return;
                }
                RaiseException(0xE0F00D01, 0, 0, nullptr);
            };
            // The host's state while it does what ends at the fault.
            auto underHostState = [&](auto&& action) {
                const unsigned mxcsr = _mm_getcsr();
                if (k.fault == 3) _mm_setcsr(0x1900);  // invalid, divide by zero, overflow unmasked
                action();
                _mm_setcsr(mxcsr);
            };
            const bool atConstruction = k.where != ElcAtATurn && k.where != HostRun;
            if (atConstruction) {
                if (k.where == CompoVisual) host.compo.Fault(1, k.fault);
                if (k.where == ElcAtConstruction) host.math.Fault(1, k.fault);
                if (k.where == MathLockAtConstruction) host.math.Fault(2, k.fault);
                hostFaults = true;
                underHostState([&] { host.Click(); });
                c.Expect(raised.Failures() == 1 && raised.Count() == 0, "DoClick failed once" + in);
                c.Expect(PanelWindows() == 0, "no panel window left, hidden or shown" + in);
                host.compo.Fault(1, 0);
                host.math.Fault(1, 0);
                host.math.Fault(2, 0);
                hostFaults = false;
                host.Click();
                if (!c.Expect(host.Panel() != nullptr, "the next DoClick opens the panel" + in)) continue;
                c.Expect(OneRun(host), "which runs" + in);
            } else {
                host.Click();
                if (!c.Expect(host.Panel() != nullptr, "the panel opened" + in)) continue;
                if (k.where == ElcAtATurn) {
                    host.ClickAt(30, 98);  // the dial's centre: focused, not turned
                    host.math.Fault(1, k.fault);
                    underHostState([&] { host.Key(VK_UP); });
                    if (k.fault == 3)
                        c.Expect((host.math.SeenState(1, nullptr) & ~0x3Fu) == 0x1900, "under the host's traps" + in);
                    c.Expect(host.comps[1].TypeEnvCtrl != 0.0, "the turn wrote the sent value first" + in);
                    bool free = false;
                    std::thread([&] {
                        free = WaitForSingleObject(host.math.Mutex(), 0) == WAIT_OBJECT_0;
                        if (free) ReleaseMutex(host.math.Mutex());
                    }).join();
                    c.Expect(free, "the maths mutex is free" + in);
                    host.math.Fault(1, 0);
                    const double before = host.comps[1].TypeEnvCtrl;
                    host.Key(VK_UP);
                    c.Expect(host.comps[1].TypeEnvCtrl > before, "the dial turns again" + in);
                } else {
                    hostFaults = true;
                    host.ClickOnOff();  // the start ends at the host's fault
                    hostFaults = false;
                    host.ClickOnOff();
                    c.Expect(host.params[30] == 0.0, "stopped" + in);
                    c.Expect(OneRun(host), "the button runs again" + in);
                }
                c.Expect(raised.Failures() == 0, "nothing raised to the host" + in);
            }
            host.Close();
        }
        c.Expect(PumpUntil([] { return !LibraryMapped(); }, 1000), "unmapped afterwards" + in);
        c.Expect(ThreadsBackTo(threads), "no thread left" + in);
    }
}

// A panel open on one host thread, stopped or running, and DoClick from another: that panel is
// brought forward and kept, nothing else opens, and it keeps working. Once it is closed, a
// DoClick from the other thread opens the panel there.
void OnePanelAcrossThreads(Checks& c) {
    for (const bool running : {false, true}) {
        const std::string in = running ? " (running)" : " (stopped)";
        Host host(L"testmath.dll", 1);
        host.Describe(0, KindLed, Visual(0, 0, 0xFF));
        HWND first = nullptr;
        HostThread owner(
            [&] {
                host.Click();
                first = host.Panel();
                if (running) host.ClickOnOff();
            },
            [&] { host.Close(); },
            HostThread::Returns);
        if (!c.Expect(owner.Started() && first != nullptr, "the other thread opened its panel" + in)) return;
        host.window.Messages.clear();
        host.Click();
        c.Expect(host.Panel() == nullptr && PanelWindows() == 1, "DoClick here opened nothing more" + in);
        c.Expect(IsWindowVisible(first) && GetWindowThreadProcessId(first, nullptr) == owner.Id(),
                 "the first panel stays, on its thread" + in);
        // Its button, pressed from here, is handled on its thread and still works.
        const LPARAM onOff = MAKELPARAM(124, 20);
        SendMessageW(first, WM_LBUTTONDOWN, MK_LBUTTON, onOff);
        SendMessageW(first, WM_LBUTTONUP, 0, onOff);
        bool told = false;
        for (const auto& m : host.window.Messages) told |= m.Msg == WM_HOST_RUN && m.WParam == (running ? 0u : 1u);
        c.Expect(told, "the first panel's button tells the host" + in);
        if (!running) {
            SendMessageW(first, WM_LBUTTONDOWN, MK_LBUTTON, onOff);
            SendMessageW(first, WM_LBUTTONUP, 0, onOff);
        }
        c.Expect(WaitForLines(host, running ? 2 : 3), "its run's lines" + in);
        c.Expect(owner.Finish(), "the other thread closed its panel and ended" + in);
        c.Expect(PanelWindows() == 0, "its panel closed" + in);
        host.Click();
        c.Expect(host.Panel() != nullptr, "then DoClick here opens the panel here" + in);
    }
}

}  // namespace hostile

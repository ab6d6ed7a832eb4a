// The scenarios: each one a function and a row of the table at the end.
#include <cfenv>
#include <climits>
#include <cstdio>
#include <string>

#include "tests/hostile/harness.h"

namespace hostile {

namespace {

bool WaitForLines(Host& host, size_t lines) {
    return PumpUntil([&] { return host.window.Lines().size() >= lines; }, 3000);
}

// One run from the button: started, some passes of the refresh, stopped, its end line seen.
// What a failed step leaves to look at: this thread's top-level windows and the host's lines.
void DescribeThreadWindows(Host& host) {
    EnumThreadWindows(GetCurrentThreadId(), [](HWND w, LPARAM) -> BOOL {
        wchar_t cls[64] = {}, text[64] = {};
        GetClassNameW(w, cls, 64);
        GetWindowTextW(w, text, 64);
        std::printf("  window %p class %ls text \"%ls\" %s\n", static_cast<void*>(w), cls, text,
                    IsWindowVisible(w) ? "visible" : "hidden");
        return TRUE;
    }, 0);
    for (const auto& line : host.window.Lines()) std::printf("  line %ls\n", line.c_str());
    std::printf("  messages %zu\n", host.window.Messages.size());
}

bool OneRun(Host& host, DWORD ms) {
    const size_t before = host.window.Lines().size();
    host.ClickOnOff();
    PumpFor(ms);
    host.ClickOnOff();
    return WaitForLines(host, before + 3);
}

// Opening and closing panels, every fifth with a run, in one host session: the process's
// private bytes after many cycles against those after the first ones. A run that left 30 KB or
// a panel that left 0.8 KB behind adds up to 5 MB or 700 KB; the heap's own slack does not.
void MemoryStaysFlat(Checks& c) {
    Host host(L"testmath.dll", 5);
    auto cycle = [&](int k) {
        // What the test host and its component library record would grow by itself.
        host.window.Messages.clear();
        host.compo.Reset();
        host.Describe(0, KindLed, Visual(0, 0, 0xFF));
        host.Describe(1, KindDial, Visual(0, 10, 0, 0, 0, false, L"V", true));  // its text from the maths library
        host.Describe(2, KindBar, Visual(10, 50));
        host.Describe(3, KindSegments, Visual(0, 0, 0xFF, 0, 0, true));
        host.Describe(4, KindCheckBox, Visual(0, 1));
        host.Click();
        if (!c.Expect(host.Panel() != nullptr, "panel " + std::to_string(k) + " opened")) {
            DescribeThreadWindows(host);
            return false;
        }
        if (k % 5 == 0) {
            host.ClickAt(30, 98);  // the dial, turned to its middle
            if (!c.Expect(OneRun(host, 30), "run " + std::to_string(k) + " ended")) return false;
        }
        host.Close();
        return c.Expect(host.Panel() == nullptr, "panel " + std::to_string(k) + " closed");
    };
    // Measured once the threads that end with a panel or a run (a refresh thread, the one that
    // gives a window's module reference back) have ended: their stacks are not left behind.
    // The system keeps the stack of the thread that ended last until another ends (Wine: 2 MB
    // with its kernel stack), so a thread of the test's own ends last before each measure.
    // The reference that the host's calls so far pinned is given back by a helper thread of the
    // library's, which ends once it has none: counted before it ended, it would pass for one of
    // the host's and hide a thread left by the cycles.
    const int before = ThreadsOfThisProcess();
    PumpUntil([&] { return ThreadsOfThisProcess() < before; }, 500);
    const int threads = ThreadsOfThisProcess();
    auto settled = [&] {
        c.Expect(PumpUntil([&] { return ThreadsOfThisProcess() <= threads; }, 3000), "the threads of the cycles ended");
        for (int i = 0; i < 2; ++i)
            if (HANDLE t = CreateThread(nullptr, 0, [](void*) -> DWORD { return 0; }, nullptr, 0, nullptr)) {
                WaitForSingleObject(t, INFINITE);
                CloseHandle(t);
            }
        return PrivateBytes();
    };
    int k = 0;
    for (; k < 100; ++k)
        if (!cycle(k)) return;
    const size_t early = settled();
    for (; k < 980; ++k)
        if (!cycle(k)) return;
    const size_t late = settled();
    const long long growth = static_cast<long long>(late) - static_cast<long long>(early);
    std::printf("private bytes after 100 cycles %zu, after 980 %zu, growth %lld\n", early, late, growth);
    c.Expect(early != 0, "the private bytes can be read");
    // The heap grows in steps of 64 KB: a quarter of a megabyte is slack, 0.8 KB a panel is not.
    c.Expect(growth < 256 * 1024, "880 cycles with 176 runs grow the process by less than 256 KB");
}

// Every table and text buffer ends at a guard page: the own row is the plug-in table's last row,
// the parameter slot the array's last element, the last component the table's last record.
void TablesAndBuffersAtGuardPages(Checks& c) {
    Host host(L"testmath.dll", 3);
    host.Describe(0, KindLed, Visual(0, 0, 0xFF));
    host.Describe(1, KindDial, Visual(0, 10));
    host.Describe(2, KindBar, Visual(10, 50));
    host.comps[0].TypeRecCtrl = 1;
    host.comps[2].TypeRecCtrl = 20;
    host.Click();
    if (!c.Expect(host.Panel() != nullptr, "the panel opened")) return;
    host.ClickOnOff();
    c.Expect(host.params[30] == 1.0, "the run state in the last parameter");
    PumpFor(200);
    const double before = host.comps[1].TypeEnvCtrl;
    host.ClickAt(30, 98);  // the dial's centre: focused, not turned
    host.Key(VK_UP);
    c.Expect(host.comps[1].TypeEnvCtrl != before, "the dial wrote the last but one component");
    host.ClickOnOff();
    c.Expect(WaitForLines(host, 3), "start, stop and end lines");
    c.Expect(host.params[30] == 0.0, "the stop in the last parameter");
    c.Expect(host.BuffersOut() >= 3 && host.BuffersOut() == host.BuffersBack(), "every buffer given back");
    host.Close();
    host.Click();  // the own row's Activate read again, at the table's end
    c.Expect(host.Panel() != nullptr, "a second panel opened");
}

// The host replaces its tables during a run and releases the old ones; one replacement is
// shorter than the panel's components.
void TablesReplacedDuringRun(Checks& c) {
    Host host(L"testmath.dll", 3);
    host.Describe(0, KindLed, Visual(0, 0, 0xFF));
    host.Describe(1, KindDial, Visual(0, 10));
    host.Describe(2, KindBar, Visual(10, 50));
    host.Click();
    if (!c.Expect(host.Panel() != nullptr, "the panel opened")) return;
    host.ClickOnOff();
    PumpFor(100);
    host.comps.Replace(3);
    host.dll.Replace(3);
    host.params.Replace(40);
    PumpFor(100);
    host.comps.Replace(1);  // components 1 and 2 gone
    PumpFor(100);
    host.ClickAt(30, 98);
    host.Key(VK_UP);
    host.comps.Replace(3);
    host.params[30] = 5;
    host.Key(VK_UP);
    c.Expect(host.comps[1].TypeEnvCtrl != 0.0, "the dial wrote the table handed over now");
    host.ClickOnOff();
    c.Expect(host.params[30] == 0.0, "the stop written to the new parameter array");
    c.Expect(WaitForLines(host, 3), "start, stop and end lines");
}

// A dial of 2^31-1 steps at its end: a step further stays at the end.
void DialAtTheEndOf32Bits(Checks& c) {
    Host host(L"testmath.dll", 1);
    host.Describe(0, KindDial, Visual(0, 2147483647.0, 0, 0, 1));
    host.Click();
    if (!c.Expect(host.Panel() != nullptr, "the panel opened")) return;
    host.ClickAt(30, 80);  // the centre: focused, not turned
    host.Key(VK_END);
    c.Expect(host.comps[0].TypeEnvCtrl == 2147483647.0, "End gives the last position");
    host.Key(VK_UP);
    c.Expect(host.comps[0].TypeEnvCtrl == 2147483647.0, "a key step past the end stays there");
    host.Key(VK_PRIOR);
    host.Wheel(30, 80, 120);
    c.Expect(host.comps[0].TypeEnvCtrl == 2147483647.0, "a page or wheel step past the end stays there");
}

// After construction stopped half-way, the On/Off button starts nothing: no run message, no
// parameter written.
void NoRunFromAHalfBuiltPanel(Checks& c, const wchar_t* math, int count, size_t boxesExpected) {
    MessageBoxes boxes;
    Host host(math, 3);
    for (size_t k = 0; k < host.params.Length(); ++k) host.params[k] = 7.0;
    host.Describe(0, KindLed, Visual(0, 0, 0xFF));
    host.Describe(1, KindBar, Visual(0, 50, 0, INT32_MAX, 0, true));  // upright, 2^31-1 high
    host.Describe(2, KindLed, Visual(0, 0, 0xFF));
    host.Click(count);
    if (!c.Expect(host.Panel() != nullptr, "the panel is shown as far as built")) return;
    c.Expect(boxes.Seen().size() == boxesExpected, "error boxes: " + std::to_string(boxes.Seen().size()));
    if (boxesExpected) c.Expect(boxes.Seen()[0].Text == L"Range check error", "the range error shown");
    host.window.Messages.clear();
    host.ClickOnOff();
    PumpFor(100);
    bool runSent = false;
    for (const auto& m : host.window.Messages) runSent |= m.Msg == WM_HOST_RUN;
    c.Expect(!runSent, "no run started");
    bool untouched = true;
    for (size_t k = 0; k < host.params.Length(); ++k) untouched &= host.params[k] == 7.0;
    c.Expect(untouched, "no parameter written");
    host.Close();
    c.Expect(host.Panel() == nullptr, "the panel closes");
}
void NoRunWithoutFloatToStrElc(Checks& c) { NoRunFromAHalfBuiltPanel(c, L"testmath_nofloat.dll", -1, 0); }
void NoRunWithoutMathLock(Checks& c) { NoRunFromAHalfBuiltPanel(c, L"testmath_nolock.dll", 1, 0); }
void NoRunAfterAnUprightBar2p31High(Checks& c) { NoRunFromAHalfBuiltPanel(c, L"testmath.dll", -1, 1); }
void NoRunWithMoreComponentsThanTheTable(Checks& c) { NoRunFromAHalfBuiltPanel(c, L"testmath.dll", 5, 1); }

// A host whose thread rounds upward, downward or toward zero: halves still go to the even
// neighbour, and the host's mode is its own again after every call.
void CallerWithAnUnusualRoundingMode(Checks& c) {
    const COLORREF lime = RGB(0, 255, 0), silver = RGB(0xC0, 0xC0, 0xC0);
    const struct {
        int mode;
        const char* name;
    } modes[] = {{FE_UPWARD, "upward"}, {FE_DOWNWARD, "downward"}, {FE_TOWARDZERO, "toward zero"}};
    for (const auto& m : modes) {
        const std::string in = std::string(" (") + m.name + ")";
        Host host(L"testmath.dll", 1);
        // Threshold 0.5 and first position 42.5: both halves.
        host.Describe(0, KindBar, Visual(0.5, 42.5, 0x00FF00));
        std::fesetround(m.mode);
        host.Click();
        c.Expect(std::fegetround() == m.mode, "the caller's mode kept by DoClick" + in);
        if (!c.Expect(host.Panel() != nullptr, "the panel opened" + in)) return;
        // 148 inner pixels: position 42 fills 62 of them (x 6 to 67), 43 would fill 63.
        c.Expect(host.Pixel(67, 63) == lime && host.Pixel(68, 63) == silver, "first position 42" + in);
        host.comps[0].TypeRecCtrl = 2.5;
        host.ClickOnOff();
        c.Expect(PumpUntil([&] { return host.Pixel(40, 63) == silver; }, 2000), "the refresh moved the bar" + in);
        // Position 2 fills x 6 and 7; 3 would fill 4 pixels.
        c.Expect(host.Pixel(7, 63) == lime && host.Pixel(8, 63) == silver, "position 2, not an error" + in);
        host.ClickOnOff();
        c.Expect(WaitForLines(host, 3), "the run's lines" + in);
        c.Expect(std::fegetround() == m.mode, "the caller's mode kept through the run" + in);
        std::fesetround(FE_TONEAREST);
    }
}

}  // namespace

const Scenario kScenarios[] = {
    {"tables_and_buffers_at_guard_pages", TablesAndBuffersAtGuardPages},
    {"tables_replaced_and_released_during_a_run", TablesReplacedDuringRun},
    {"dial_of_2p31_minus_1_steps_stays_at_its_end", DialAtTheEndOf32Bits},
    {"no_run_from_a_panel_without_floattostrelc", NoRunWithoutFloatToStrElc},
    {"no_run_from_a_panel_without_mathlock", NoRunWithoutMathLock},
    {"upright_bar_2p31_minus_1_high_is_a_range_error_and_no_run", NoRunAfterAnUprightBar2p31High},
    {"no_run_after_a_component_count_beyond_the_table", NoRunWithMoreComponentsThanTheTable},
    {"caller_with_an_unusual_rounding_mode", CallerWithAnUnusualRoundingMode},
    {"freed_in_its_answer_to_a_message_of_the_librarys_own_call", FreedInsideTheLibrarysOwnCall},
    {"calls_while_a_panel_is_open_are_given_back_once_it_is_closed", CallsWhileAPanelIsOpenAreGivenBackAtItsClose},
    {"the_thread_that_opened_the_panel_ends_during_a_run", ThreadThatOpenedThePanelEnds},
    {"structured_exceptions_of_siblings_and_host_answers_are_contained", ForeignExceptionsAreContained},
    {"doclick_from_a_second_thread_brings_the_first_panel_forward", OnePanelAcrossThreads},
    {"no_thread_is_stopped_by_the_library_while_the_loader_lock_is_held_as_at_exit", NoThreadStoppedWhileTheLoaderLockIsHeld},
    {"memory_stays_flat_over_many_panels_and_runs", MemoryStaysFlat},
    {"call_storms_hold_bounded_references", CallStormsHoldBoundedReferences},
    {"process_exit_in_the_middle_of_a_call_storm", ProcessExitInTheMiddleOfACallStorm},
};
const size_t kScenarioCount = std::size(kScenarios);

}  // namespace hostile

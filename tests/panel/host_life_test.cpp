// A host's whole life with the library, off the happy path: unloading it with a panel open or a
// run stopping, destroying the panel's window, handling messages inside its answers, storms of
// clicks, a floating-point state of its own. Everything through the DLL, as a host does it.
#include <gtest/gtest.h>
#include <windows.h>
#include <tlhelp32.h>
#include <oleacc.h>
#include <xmmintrin.h>

#include <atomic>
#include <cmath>
#include <fstream>
#include <optional>
#include <thread>

#include "hostkit/csv_reader.h"
#include "tests/support/dialogs.h"
#include "tests/support/host.h"
#include "tests/support/plugin.h"
#include "tests/support/plugin_fixture.h"
#include "tests/support/siblings.h"

using namespace testhost;

namespace {

constexpr LPARAM kOnButton = MAKELPARAM(124, 20);
const std::wstring kOn = std::wstring(kLinePrefix) + L"On", kOff = std::wstring(kLinePrefix) + L"Off";

struct CObjectVtbl {
    HRESULT(STDMETHODCALLTYPE* QueryInterface)(void*, const GUID*, void**);
    ULONG(STDMETHODCALLTYPE* AddRef)(void*);
    ULONG(STDMETHODCALLTYPE* Release)(void*);
    void(STDMETHODCALLTYPE* DoClick)(void*, uint64_t, uint16_t, PTAc*, TabDll*, PTPa*, const wchar_t*);
};

bool LibraryMapped() { return GetModuleHandleW(L"varnodelt.dll") != nullptr; }

// The panel is the library's only top-level window class on this thread.
HWND FindPanel() {
    HWND found = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), [](HWND w, LPARAM out) -> BOOL {
        wchar_t cls[64] = {};
        GetClassNameW(w, cls, 64);
        if (wcscmp(cls, L"VarnodeltPlatformForm") == 0 && IsWindowVisible(w)) {
            *reinterpret_cast<HWND*>(out) = w;
            return FALSE;
        }
        return TRUE;
    }, reinterpret_cast<LPARAM>(&found));
    return found;
}

void Press(HWND panel) {
    SendMessageW(panel, WM_LBUTTONDOWN, MK_LBUTTON, kOnButton);
    SendMessageW(panel, WM_LBUTTONUP, 0, kOnButton);
}

// Lines without their end-of-run dates: "End" for each end line.
std::vector<std::wstring> Shape(const std::vector<std::wstring>& lines) {
    std::vector<std::wstring> out;
    for (const auto& l : lines) out.push_back(l == kOn || l == kOff ? l : L"End");
    return out;
}

std::vector<std::wstring> Runs(int n) {
    std::vector<std::wstring> out;
    for (int k = 0; k < n; ++k) out.insert(out.end(), {kOn, kOff, L"End"});
    return out;
}

// A host that loads the library itself, so that a test decides when it is freed.
class HostLife : public ::testing::Test {
protected:
    HostWindow host;
    TestMath math;
    TestCompo compo;
    RangeErrors raised;
    HostArray<TabLibDll> dll{4};
    HostArray<AComposant> comps{3};
    HostArray<double> params{100};
    std::optional<Plugin> plugin;
    void* object = nullptr;
    int baseThreads = 0;

    void SetUp() override {
        comps[0] = Component(100, L"Lamp", 1, 0);
        comps[1] = Component(100, L"Switch", 2, 1);
        comps[2] = Component(100, L"Gauge", 3, 2);
        const TTypeCompoDonVisual led = Visual(0, 0, 0xFF), box = Visual(0, 1), bar = Visual(0, 100, 0, 0);
        compo.Set(0, KindLed, &led);
        compo.Set(1, KindCheckBox, &box);
        compo.Set(2, KindBar, &bar);
        Load();
        baseThreads = ThreadsOfThisProcess();
    }
    void TearDown() override {
        if (HWND panel = FindPanel()) {
            if (plugin) Press(panel), Press(panel);  // whatever the run's state, a stopped one
            SendMessageW(panel, WM_CLOSE, 0, 0);
        }
        PumpFor(50);
        Unload();
        EXPECT_TRUE(PumpUntil([] { return !LibraryMapped(); })) << "the library stays mapped";
    }

    void Load() {
        plugin.emplace();
        ConnectPlugin(*plugin, host, math, compo, dll, object);
    }
    // As a host does at exit: the object released, the library freed at once.
    void Unload() {
        if (object) V().Release(object);
        object = nullptr;
        plugin.reset();
    }
    const CObjectVtbl& V() const { return **static_cast<CObjectVtbl* const*>(object); }
    HWND Open(HWND owner = nullptr) {
        V().DoClick(object, reinterpret_cast<uint64_t>(owner ? owner : host.Handle()), 3, comps.Ref(), dll.Ref(),
                    params.Ref(), nullptr);
        return FindPanel();
    }
    bool ThreadsBackToBase() {
        return PumpUntil([&] { return ThreadsOfThisProcess() <= baseThreads; });
    }
};

// ---- unloading ----

struct UnloadCase {
    const char* name;
    bool run;         // a run was started
    bool stopBefore;  // ... and stopped before the library is freed
    bool closeBefore; // the panel was asked to close before the library is freed
};

TEST_F(HostLife, FreeingTheLibraryWithAnythingOfItStillGoingNeverBringsTheHostDown) {
    const UnloadCase cases[] = {
        {"stopped and closed, freed at once", true, true, true},
        {"stopping, panel open", true, true, false},
        {"running", true, false, false},
        {"panel open, never run", false, false, false},
    };
    for (const UnloadCase& c : cases) {
        SCOPED_TRACE(c.name);
        HWND panel = Open();
        ASSERT_NE(panel, nullptr);
        if (c.run) Press(panel);
        if (c.stopBefore) Press(panel);
        if (c.closeBefore) SendMessageW(panel, WM_CLOSE, 0, 0);
        Unload();
        // Whatever still runs keeps the library mapped; it keeps working.
        PumpFor(150);
        if (!c.closeBefore) {
            ASSERT_TRUE(LibraryMapped());
            ASSERT_TRUE(IsWindow(panel));
            if (c.run && !c.stopBefore) Press(panel);
            PumpFor(50);
            SendMessageW(panel, WM_CLOSE, 0, 0);
        }
        EXPECT_TRUE(PumpUntil([] { return !LibraryMapped(); })) << "the library stays mapped";
        EXPECT_FALSE(IsWindow(panel));
        // Every thread of the library held a reference: it is unmapped, they are gone.
        EXPECT_EQ(Shape(host.Lines()), Runs(c.run ? 1 : 0));
        // Loaded again, it works as the first time.
        host.Messages.clear();
        Load();
        panel = Open();
        ASSERT_NE(panel, nullptr);
        SendMessageW(panel, WM_CLOSE, 0, 0);
        PumpFor(50);
        host.Messages.clear();
    }
}

// The file as it is on the disk now, read with sharing as the writer allows.
hostkit::TCsvText FileNow(const std::wstring& path) {
    std::ifstream in(path.c_str(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return hostkit::ReadCsv(bytes);
}

TEST_F(HostLife, FreeingTheLibraryDuringARecordingLeavesAWholeClosedFile) {
    wchar_t dir[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, dir);
    const std::wstring path = std::wstring(dir) + L"varnodelt-unload.csv";
    DeleteFileW(path.c_str());
    HWND panel = Open();
    ASSERT_NE(panel, nullptr);
    Press(panel);
    std::thread user = AnswerSaveAs(GetCurrentThreadId(), path, nullptr);
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    keys[VK_CONTROL] = 0x80;
    SetKeyboardState(keys);
    SendMessageW(panel, WM_KEYDOWN, 'R', 1);
    keys[VK_CONTROL] = 0;
    SetKeyboardState(keys);
    user.join();
    PumpFor(300);
    Unload();
    // Within a second every row cut is whole on the disk, while the recording goes on.
    PumpFor(1100);
    const hostkit::TCsvText during = FileNow(path);
    EXPECT_EQ(during.Error, "") << during.ErrorAt;
    EXPECT_TRUE(during.EndsWithLineBreak);
    EXPECT_GE(during.Rows.size(), 10u);
    // The host destroys the panel as it exits: the run and the recording end, the file is closed
    // and the library unmapped.
    DestroyWindow(panel);
    EXPECT_TRUE(PumpUntil([] { return !LibraryMapped(); })) << "the library stays mapped";
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(h, INVALID_HANDLE_VALUE) << "the file is still held open";
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    const hostkit::TCsvText after = FileNow(path);
    EXPECT_EQ(after.Error, "") << after.ErrorAt;
    EXPECT_TRUE(after.EndsWithLineBreak);
    EXPECT_GE(after.Rows.size(), during.Rows.size());
    ASSERT_FALSE(after.Rows.empty());
    EXPECT_EQ(after.Rows[0], (std::vector<std::string>{"time_s", "Lamp1", "Switch2", "Gauge3"}));
    for (const auto& row : after.Rows) EXPECT_EQ(row.size(), 4u);
}

TEST_F(HostLife, ThePlotWindowGoesWithThePanelWhenTheLibraryIsFreed) {
    HWND panel = Open();
    ASSERT_NE(panel, nullptr);
    Press(panel);
    // A component's control focused from the keyboard (the run button may come first), then
    // plotted with Ctrl+G.
    HWND plot = nullptr;
    for (int tab = 0; tab < 4 && plot == nullptr; ++tab) {
        SendMessageW(panel, WM_KEYDOWN, VK_TAB, 1);
        BYTE keys[256] = {};
        GetKeyboardState(keys);
        keys[VK_CONTROL] = 0x80;
        SetKeyboardState(keys);
        SendMessageW(panel, WM_KEYDOWN, 'G', 1);
        keys[VK_CONTROL] = 0;
        SetKeyboardState(keys);
        EnumThreadWindows(GetCurrentThreadId(), [](HWND w, LPARAM lp) -> BOOL {
            wchar_t cls[64] = {};
            GetClassNameW(w, cls, 64);
            if (std::wstring(cls) == L"VarnodeltPlot") *reinterpret_cast<HWND*>(lp) = w;
            return TRUE;
        }, reinterpret_cast<LPARAM>(&plot));
    }
    if (plot == nullptr) Press(panel);  // stopped, so that the panel closes after the failure
    ASSERT_NE(plot, nullptr);
    EXPECT_TRUE(IsWindowVisible(plot));
    EXPECT_EQ(GetWindow(plot, GW_OWNER), panel);
    PumpFor(200);
    Unload();
    PumpFor(100);
    EXPECT_TRUE(IsWindow(plot)) << "the panel is still open, and its plot";
    // The host destroys the panel as it exits: the plot window goes, the library is unmapped.
    DestroyWindow(panel);
    EXPECT_TRUE(PumpUntil([] { return !LibraryMapped(); })) << "the library stays mapped";
    EXPECT_FALSE(IsWindow(plot));
}

TEST_F(HostLife, AnAccessibilityClientKeepsTheLibraryMappedUntilItLetsGo) {
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    HWND panel = Open();
    ASSERT_NE(panel, nullptr);
    IAccessible* client = nullptr;
    ASSERT_EQ(AccessibleObjectFromWindow(panel, OBJID_CLIENT, __uuidof(IAccessible), reinterpret_cast<void**>(&client)),
              S_OK);
    SendMessageW(panel, WM_CLOSE, 0, 0);
    PumpFor(50);
    Unload();
    PumpFor(100);
    EXPECT_TRUE(LibraryMapped()) << "the client's object is code of the library";
    long children = -1;
    EXPECT_NE(client->get_accChildCount(&children), S_OK) << "a panel that is gone answers nothing";
    client->Release();
    EXPECT_TRUE(PumpUntil([] { return !LibraryMapped(); }));
    CoUninitialize();
}

TEST_F(HostLife, AProcessThatExitsWithARunGoingExits) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            HWND panel = Open();
            Press(panel);
            PumpFor(100);
            ExitProcess(7);
        },
        ::testing::ExitedWithCode(7), "");
}

// ---- failures ----

TEST_F(HostLife, AnOwnerThatIsNoWindowFailsWithTheLibrarysCodeAndLeavesNothingBehind) {
    const HWND notAWindow = reinterpret_cast<HWND>(uintptr_t{0x7FFF0});
    ASSERT_FALSE(IsWindow(notAWindow));
    EXPECT_EQ(Open(notAWindow), nullptr);
    EXPECT_EQ(raised.Failures(), 1);
    EXPECT_EQ(raised.Count(), 0);
    HostArray<double> copy(1);
    plugin->CopyParam(copy.Ref(), 0);
    EXPECT_EQ(copy[0], 0.0);

    HWND panel = Open();
    ASSERT_NE(panel, nullptr);
    Press(panel);
    EXPECT_EQ(params[30], 1.0);
    Press(panel);
    ASSERT_TRUE(PumpUntil([&] { return host.Lines().size() == 3; }));
    EXPECT_EQ(raised.Failures(), 1);
}

// ---- the window destroyed from outside ----

TEST_F(HostLife, APanelDestroyedFromOutsideDuringARunStopsItAndANewOneOpens) {
    for (const bool viaOwner : {false, true}) {
        SCOPED_TRACE(viaOwner ? "its owner destroyed" : "the panel destroyed");
        HWND owner = CreateWindowExW(0, L"STATIC", L"owner", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr, nullptr,
                                     nullptr);
        HWND panel = Open(owner);
        ASSERT_NE(panel, nullptr);
        Press(panel);
        PumpFor(60);
        host.Messages.clear();
        DestroyWindow(viaOwner ? owner : panel);
        EXPECT_FALSE(IsWindow(panel));
        ASSERT_TRUE(PumpUntil([&] { return host.Lines().size() == 2; })) << Describe(host.Messages);
        EXPECT_EQ(host.Messages.front(), (Received{WM_HOST_RUN, 0, 0, L""}));
        EXPECT_EQ(Shape(host.Lines()), (std::vector<std::wstring>{kOff, L"End"}));
        EXPECT_EQ(params[30], 0.0);
        HostArray<double> copy(1);
        plugin->CopyParam(copy.Ref(), 0);
        EXPECT_EQ(copy[0], 0.0);
        EXPECT_TRUE(ThreadsBackToBase());

        host.Messages.clear();
        panel = Open();
        ASSERT_NE(panel, nullptr);
        Press(panel);
        EXPECT_EQ(params[30], 1.0);
        Press(panel);
        ASSERT_TRUE(PumpUntil([&] { return host.Lines().size() == 3; }));
        SendMessageW(panel, WM_CLOSE, 0, 0);
        PumpFor(30);
        if (!viaOwner) DestroyWindow(owner);
    }
}

// ---- one refresh thread at most, every run's lines ----

TEST_F(HostLife, AStopHandledInsideTheHostsAnswerToTheStartLeavesNoThread) {
    HWND panel = Open();
    ASSERT_NE(panel, nullptr);
    bool pressed = false;
    host.OnMessage = [&](const Received& r) {
        if (r.Msg == WM_HOST_RUN && r.WParam == 1 && !pressed) {
            pressed = true;
            Press(panel);  // the user's second click, handled inside the answer
        }
    };
    Press(panel);
    host.OnMessage = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return host.Lines().size() == 3; }));
    EXPECT_EQ(Shape(host.Lines()), Runs(1));
    EXPECT_EQ(params[30], 0.0);
    EXPECT_TRUE(ThreadsBackToBase());
    PumpFor(100);
    EXPECT_EQ(host.Lines().size(), 3u);  // nothing refreshes any more
}

TEST_F(HostLife, AStormOfStartsAndStopsKeepsOneStoppingThreadAndEveryRunsLines) {
    HWND panel = Open();
    ASSERT_NE(panel, nullptr);
    host.Messages.clear();
    constexpr int kRuns = 150;
    int most = 0;
    for (int k = 0; k < kRuns; ++k) {
        Press(panel);
        Press(panel);
        most = std::max(most, ThreadsOfThisProcess());
    }
    // The running thread and the one stopping, nothing per start.
    EXPECT_LE(most, baseThreads + 2);
    ASSERT_TRUE(PumpUntil([&] { return host.Lines().size() == 3 * kRuns; }));
    EXPECT_EQ(Shape(host.Lines()), Runs(kRuns));
    EXPECT_TRUE(ThreadsBackToBase());
}

// ---- the host's floating-point state ----

uint16_t X87Control() {
    uint16_t cw = 0;
    asm volatile("fnstcw %0" : "=m"(cw));
    return cw;
}
void SetX87Control(uint16_t cw) { asm volatile("fldcw %0" : : "m"(cw)); }

TEST_F(HostLife, AHostWithTrapsUnmaskedKeepsItsStateAndTheLockStaysFree) {
    // Ranges and received values that are not numbers or overflow, each a trap if unmasked.
    const double nan = std::nan("");
    const TTypeCompoDonVisual bar = Visual(nan, 100), dial = Visual(nan, 10, 0, 0, 0, false, L"V");
    compo.Set(2, KindBar, &bar);
    comps[0].TypeRecCtrl = nan;
    comps[2].TypeRecCtrl = 1e308;
    HostArray<AComposant> more(4);
    for (int k = 0; k < 3; ++k) more[k] = comps[k];
    more[3] = Component(100, L"Pot", 4, 3);
    compo.Set(3, KindDial, &dial);

    const unsigned mxcsr = _mm_getcsr();
    const uint16_t x87 = X87Control();
    constexpr unsigned kTraps = 0x1900;            // invalid, divide by zero, overflow unmasked
    constexpr uint16_t kX87Traps = 0x0372 | 0x0C00;  // the same in the x87 unit, rounding toward zero
    _mm_setcsr(kTraps);
    SetX87Control(kX87Traps);
    V().DoClick(object, reinterpret_cast<uint64_t>(host.Handle()), 4, more.Ref(), dll.Ref(), params.Ref(), nullptr);
    const unsigned afterClick = _mm_getcsr() & ~0x3Fu;
    const uint16_t x87AfterClick = X87Control();
    HWND panel = FindPanel();
    bool running = false;
    if (panel != nullptr) {
        Press(panel);
        running = params[30] == 1.0;
        PumpFor(150);  // refreshes handled with the host's state in force
        Press(panel);
    }
    const unsigned afterRun = _mm_getcsr() & ~0x3Fu;
    const uint16_t x87AfterRun = X87Control();
    _mm_setcsr(mxcsr);
    SetX87Control(x87);

    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(running);
    EXPECT_EQ(afterClick, kTraps);
    EXPECT_EQ(afterRun, kTraps);
    EXPECT_EQ(x87AfterClick, kX87Traps);
    EXPECT_EQ(x87AfterRun, kX87Traps);
    ASSERT_TRUE(PumpUntil([&] { return host.Lines().size() == 3; }));
    // The simulation's side of the lock: free.
    std::thread([&] {
        HANDLE mutex = math.Mutex();
        ASSERT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
        ReleaseMutex(mutex);
    }).join();
}

}  // namespace

// A run recorded through the DLL as a user records it: Ctrl+R or the context menu's item, the
// Save As dialog answered, the file read back with a strict CSV reader against what the host
// wrote; the recording's mark; its stops; a target that cannot be written.
#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cmath>
#include <thread>
#include <vector>

#include "hostkit/csv_reader.h"
#include "hostkit/file_bytes.h"
#include "tests/support/dialogs.h"
#include "tests/support/host.h"
#include "tests/support/panel_host.h"
#include "tests/support/plugin.h"
#include "tests/support/plugin_fixture.h"
#include "tests/support/siblings.h"

using namespace testhost;

namespace {

const LPARAM kOnButton = MAKELPARAM(124, 20);
// The segment codes of the digits 0 to 9 that a component library writes.
constexpr uint64_t kCodes[10] = {0xB7, 0x06, 0x75, 0x57, 0xC6, 0xD5, 0xF4, 0x07, 0xF7, 0xC7};

std::wstring TempPath(const wchar_t* name) {
    wchar_t dir[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, dir);
    std::wstring path = std::wstring(dir) + name;
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(path.c_str());
    return path;
}

// Whether nobody holds the file open any more: it opens with no sharing at all.
LONGLONG Ticks() {
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return t.QuadPart;
}

double Seconds(LONGLONG ticks) {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return static_cast<double>(ticks) / static_cast<double>(f.QuadPart);
}

// A window of the host's thread that is slow with a message of its own, posted to it now and then
// from another thread: what the panel posts after a pass waits behind it.
class BusyHost {
public:
    BusyHost() {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
            if (m == WM_APP) Sleep(45);
            return DefWindowProcW(w, m, wp, lp);
        };
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"BusyHost";
        RegisterClassW(&wc);
        window_ = CreateWindowExW(0, L"BusyHost", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
        poster_ = std::thread([this] {
            while (!stop_) {
                PostMessageW(window_, WM_APP, 0, 0);
                Sleep(70);
            }
        });
    }
    ~BusyHost() {
        stop_ = true;
        poster_.join();
        DestroyWindow(window_);
    }

private:
    HWND window_ = nullptr;
    std::atomic<bool> stop_{false};
    std::thread poster_;
};

bool Closed(const std::wstring& path) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    CloseHandle(h);
    return true;
}

class Recording : public HostedPlugin {
protected:
    HostArray<AComposant> comps{5};
    HWND panel = nullptr;
    int lamp = 0, sw = 1, dial = 2, digit = 3, bar = 4;
    // The simulation: step n writes n to the bar, n % 2 to the LED and digit n % 10, at once.
    std::thread simulation;
    std::atomic<bool> simulating{false};
    std::atomic<int> steps{0};
    // When step n was written (performance counter), for the first steps.
    std::vector<LONGLONG> stepTicks = std::vector<LONGLONG>(100000, 0);

    void SetUp() override {
        HostedPlugin::SetUp();
        const TTypeCompoDonVisual led = Visual(0, 0, 0xFF), box = Visual(0, 1), knob = Visual(0, 10, 0xFF, 10),
                                  seg = Visual(0, 0, 0xFF), gauge = Visual(0, 100000, 0xA000);
        const wchar_t* types[] = {L"LED", L"SW", L"U", L"D", L"BAR"};
        const uint8_t kinds[] = {KindLed, KindCheckBox, KindDial, KindSegments, KindBar};
        const TTypeCompoDonVisual* visuals[] = {&led, &box, &knob, &seg, &gauge};
        for (uint16_t k = 0; k < 5; ++k) {
            comps[k] = Component(100, types[k], k, k);
            compo.Set(k, kinds[k], visuals[k]);
        }
        DoClick(5, comps);
        panel = FindPanel();
        ASSERT_NE(panel, nullptr);
    }
    void TearDown() override {
        StopSimulation();
        HostedPlugin::TearDown();
    }
    void StartSimulation() {
        simulating = true;
        simulation = std::thread([this] {
            for (int n = 1; simulating; ++n) {
                WaitForSingleObject(math.Mutex(), INFINITE);
                comps[bar].TypeRecCtrl = n;
                comps[lamp].TypeRecCtrl = n % 2;
                comps[digit].TypeRecCtrl = std::bit_cast<double>(kCodes[n % 10]);
                steps = n;
                if (static_cast<size_t>(n) < stepTicks.size()) stepTicks[n] = Ticks();
                ReleaseMutex(math.Mutex());
                Sleep(5);
            }
        });
    }
    void StopSimulation() {
        simulating = false;
        if (simulation.joinable()) simulation.join();
    }
    void CtrlKey(UINT vk) {
        BYTE keys[256] = {};
        GetKeyboardState(keys);
        keys[VK_CONTROL] = 0x80;
        SetKeyboardState(keys);
        SendMessageW(panel, WM_KEYDOWN, vk, 1);
        keys[VK_CONTROL] = 0;
        SetKeyboardState(keys);
    }
    // Ctrl+R with the Save As dialog answered with `path`; what the dialog showed.
    std::wstring RecordInto(const std::wstring& path) {
        std::wstring shown;
        std::thread user = AnswerSaveAs(GetCurrentThreadId(), path, &shown);
        CtrlKey('R');
        user.join();
        return shown;
    }
    // Ctrl+R with the Save As dialog answered with `path` and its question whether to replace
    // the file answered Yes: the text of the message the panel then shows, which is closed.
    std::wstring Refusal(const std::wstring& path) {
        std::wstring message;
        std::thread user([&] {
            const DWORD thread = GetWindowThreadProcessId(panel, nullptr);
            HWND dialog = SaveAs(thread, path, nullptr);
            for (int k = 0; k < 2 && message.empty(); ++k) {
                HWND box = AwaitDialog(thread, 5000, dialog);
                if (!box) return;
                if (HWND yes = GetDlgItem(box, IDYES)) {
                    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDYES, BN_CLICKED), reinterpret_cast<LPARAM>(yes));
                    while (IsWindow(box)) Sleep(10);
                    continue;
                }
                message = TextOf(GetDlgItem(box, 0xFFFF));
                PostMessageW(box, WM_COMMAND, IDOK, 0);
            }
        });
        CtrlKey('R');
        user.join();
        return message;
    }
    void Press() {
        SendMessageW(panel, WM_LBUTTONDOWN, MK_LBUTTON, kOnButton);
        SendMessageW(panel, WM_LBUTTONUP, 0, kOnButton);
    }
};

TEST_F(Recording, ARunRecordedFromCtrlRReadsBackAsTheValuesTheHostWrote) {
    const std::wstring path = TempPath(L"varnodelt-run.csv");
    comps[sw].TypeEnvCtrl = 1;
    Press();
    StartSimulation();
    const std::wstring caption = WindowText(panel);
    const std::wstring shown = RecordInto(path);
    // The dialog offers the caption with the date and time, as a CSV file.
    SYSTEMTIME now;
    GetLocalTime(&now);
    wchar_t year[8];
    swprintf(year, 8, L"%04u-", now.wYear);
    EXPECT_NE(shown.find(L"\n" + caption + L" " + year), std::wstring::npos) << shown;
    EXPECT_EQ(shown.substr(shown.size() - 4), L".csv") << shown;
    // While it records, the panel's name says so.
    EXPECT_NE(WindowText(panel).find(L"Recording"), std::wstring::npos) << WindowText(panel);
    PumpFor(800);
    const int written = steps;
    Press();  // the end of the run ends the recording
    StopSimulation();
    EXPECT_EQ(WindowText(panel).find(L"Recording"), std::wstring::npos) << WindowText(panel);
    ASSERT_TRUE(Closed(path));

    const hostkit::TCsvText csv = hostkit::ReadCsv(hostkit::ReadFileBytes(path));
    ASSERT_EQ(csv.Error, "") << csv.ErrorAt;
    EXPECT_TRUE(csv.Bom);
    EXPECT_TRUE(csv.EndsWithLineBreak);
    ASSERT_GE(csv.Rows.size(), 11u) << "a row per pass of about 20 ms";
    EXPECT_EQ(csv.Rows[0], (std::vector<std::string>{"time_s", "LED0", "SW1", "U2", "D3", "BAR4"}));
    double lastTime = -1, lastBar = 0;
    for (size_t r = 1; r < csv.Rows.size(); ++r) {
        const auto& row = csv.Rows[r];
        ASSERT_EQ(row.size(), 6u) << r;
        const double time = std::stod(row[0]), bar = std::stod(row[5]);
        EXPECT_GT(time, lastTime) << r;
        EXPECT_LT(time, 5.0) << r;
        // Each row one moment of the host's: the LED and the digit of the same step as the bar.
        EXPECT_GE(bar, lastBar) << r;
        EXPECT_LE(bar, written) << r;
        EXPECT_EQ(bar, std::floor(bar)) << r;
        EXPECT_EQ(std::stod(row[1]), std::fmod(bar, 2)) << r;
        EXPECT_EQ(std::stod(row[4]), std::fmod(bar, 10)) << r << ": the digit shown, not its code";
        EXPECT_EQ(row[2], "1") << r << ": the value the switch sent";
        EXPECT_EQ(std::stod(row[3]), comps[dial].TypeEnvCtrl) << r << ": the value the dial sent";
        lastTime = time;
        lastBar = bar;
    }
    EXPECT_GT(lastBar, 1) << "the values followed the run";
}

// The host's thread busy with messages of its own, so that the panel comes to a row's reads well
// after the pass that asked for them: each row's time is still when its values were written.
TEST_F(Recording, ARowsTimeIsWhenItsValuesWereReadOnABusyHostThread) {
    const std::wstring path = TempPath(L"varnodelt-busy.csv");
    StartSimulation();
    const LONGLONG before = Ticks();
    Press();
    const LONGLONG after = Ticks();
    RecordInto(path);
    {
        BusyHost busy;
        PumpFor(1500);
    }
    Press();
    StopSimulation();
    ASSERT_TRUE(Closed(path));
    const hostkit::TCsvText csv = hostkit::ReadCsv(hostkit::ReadFileBytes(path));
    ASSERT_EQ(csv.Error, "") << csv.ErrorAt;
    ASSERT_GE(csv.Rows.size(), 11u);
    // The run started between `before` and `after`; step n's values stood from its write to the next.
    const double startUncertainty = Seconds(after - before), pass = 0.020;
    const int last = steps;
    int checked = 0;
    for (size_t r = 1; r < csv.Rows.size(); ++r) {
        const double time = std::stod(csv.Rows[r][0]);
        const int n = static_cast<int>(std::stod(csv.Rows[r][5]));
        if (n < 1 || n >= last || static_cast<size_t>(n + 1) >= stepTicks.size()) continue;
        const double from = Seconds(stepTicks[n] - before), to = Seconds(stepTicks[n + 1] - before);
        EXPECT_GE(time, from - startUncertainty - pass) << "row " << r << ": step " << n << " was written at " << from;
        EXPECT_LE(time, to + pass) << "row " << r << ": step " << n + 1 << " was written at " << to;
        ++checked;
    }
    EXPECT_GE(checked, 10);
}

TEST_F(Recording, CtrlRAgainStopsTheRecordingAndTheContextMenuStartsIt) {
    const std::wstring path = TempPath(L"varnodelt-menu.csv");
    Press();
    // Shift+F10 opens the menu; its item, chosen, opens the dialog.
    std::wstring shown;
    std::thread user([&] {
        // The menu is tracked on the panel's thread: its first item is chosen from the keyboard.
        const ULONGLONG end = GetTickCount64() + 5000;
        HWND menu = nullptr;
        while (!menu && GetTickCount64() < end) {
            menu = FindWindowW(L"#32768", nullptr);
            if (!menu || !IsWindowVisible(menu)) menu = nullptr, Sleep(20);
        }
        if (!menu) return;
        PostMessageW(menu, WM_KEYDOWN, VK_DOWN, 0);
        PostMessageW(menu, WM_KEYDOWN, VK_RETURN, 0);
        std::thread(AnswerSaveAs(GetWindowThreadProcessId(panel, nullptr), path, &shown)).join();
    });
    SendMessageW(panel, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(panel), -1);
    user.join();
    ASSERT_NE(WindowText(panel).find(L"Recording"), std::wstring::npos) << shown;
    PumpFor(300);
    EXPECT_FALSE(Closed(path)) << "written while it records";
    CtrlKey('R');
    EXPECT_TRUE(Closed(path));
    EXPECT_EQ(WindowText(panel).find(L"Recording"), std::wstring::npos);
    const hostkit::TCsvText csv = hostkit::ReadCsv(hostkit::ReadFileBytes(path));
    EXPECT_EQ(csv.Error, "");
    EXPECT_GE(csv.Rows.size(), 2u);
    Press();
}

// The keyboard's ways to the context menu reach it as the system makes them: Shift+F10 and the
// menu key; its item names what it would do.
TEST_F(Recording, ShiftF10AndTheMenuKeyOpenTheContextMenu) {
    const struct {
        const char* name;
        UINT down, up, vk;
        bool shift;
    } cases[] = {
        {"Shift+F10", WM_SYSKEYDOWN, WM_SYSKEYUP, VK_F10, true},
        {"the menu key", WM_KEYDOWN, WM_KEYUP, VK_APPS, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::wstring item;
        std::thread user([&] {
            const ULONGLONG end = GetTickCount64() + 3000;
            HWND menu = nullptr;
            while (!menu && GetTickCount64() < end) {
                menu = FindWindowW(L"#32768", nullptr);
                if (!menu || !IsWindowVisible(menu)) menu = nullptr, Sleep(20);
            }
            if (!menu) return;
            HMENU m = reinterpret_cast<HMENU>(SendMessageW(menu, 0x01E1, 0, 0));  // MN_GETHMENU
            wchar_t text[64] = {};
            if (m) GetMenuStringW(m, 0, text, 64, MF_BYPOSITION);
            item = text[0] ? text : L"(menu)";
            PostMessageW(menu, WM_KEYDOWN, VK_ESCAPE, 0);
        });
        BYTE keys[256] = {};
        GetKeyboardState(keys);
        keys[VK_SHIFT] = c.shift ? 0x80 : 0;
        SetKeyboardState(keys);
        SendMessageW(panel, c.down, c.vk, 1);
        SendMessageW(panel, c.up, c.vk, 1 | (1u << 30) | (1u << 31));
        keys[VK_SHIFT] = 0;
        SetKeyboardState(keys);
        PumpFor(100);
        user.join();
        EXPECT_EQ(item, L"Record…");
    }
}

TEST_F(Recording, ATargetThatCannotBeWrittenIsRefusedWithItsReasonInTheHostsLanguage) {
    const std::wstring path = TempPath(L"varnodelt-held.csv");
    // Another program holds the file with no sharing: it exists, and cannot be replaced.
    HANDLE held = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const std::wstring message = Refusal(path);
    CloseHandle(held);
    EXPECT_EQ(message, L"The record could not be written: the file is open in another program");
    EXPECT_EQ(WindowText(panel).find(L"Recording"), std::wstring::npos);
}

// The second of two panels, each in a process of its own, that record into one file: the file
// this process's parent records into (VARNODELT_SHARED_RECORD) is refused, with its reason written
// to VARNODELT_SHARED_RESULT. Run by the test below only.
TEST_F(Recording, DISABLED_TheSecondOfTwoProcessesRecordingIntoOneFile) {
    wchar_t path[4096] = {}, result[4096] = {};
    if (!GetEnvironmentVariableW(L"VARNODELT_SHARED_RECORD", path, 4096) ||
        !GetEnvironmentVariableW(L"VARNODELT_SHARED_RESULT", result, 4096))
        GTEST_SKIP() << "run by a parent only";
    Press();
    const std::wstring message = Refusal(path);
    EXPECT_EQ(WindowText(panel).find(L"Recording"), std::wstring::npos);
    Press();
    HANDLE out = CreateFileW(result, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(out, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(out, message.data(), static_cast<DWORD>(message.size() * sizeof(wchar_t)), &written, nullptr);
    CloseHandle(out);
}

TEST_F(Recording, TwoPanelsInTwoProcessesRecordingIntoOneFileLeaveTheFirstsRowsAlone) {
    const std::wstring path = TempPath(L"varnodelt-shared.csv");
    const std::wstring result = TempPath(L"varnodelt-shared-result.txt");
    Press();
    StartSimulation();
    RecordInto(path);
    ASSERT_NE(WindowText(panel).find(L"Recording"), std::wstring::npos);

    wchar_t exe[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(exe) +
                           L"\" --gtest_color=no --gtest_also_run_disabled_tests"
                           L" --gtest_filter=Recording.DISABLED_TheSecondOfTwoProcessesRecordingIntoOneFile";
    SetEnvironmentVariableW(L"VARNODELT_SHARED_RECORD", path.c_str());
    SetEnvironmentVariableW(L"VARNODELT_SHARED_RESULT", result.c_str());
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    const BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
    SetEnvironmentVariableW(L"VARNODELT_SHARED_RECORD", nullptr);
    SetEnvironmentVariableW(L"VARNODELT_SHARED_RESULT", nullptr);
    ASSERT_TRUE(started);
    // This panel goes on recording meanwhile.
    EXPECT_TRUE(PumpUntil([&] { return WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0; }, 60000));
    DWORD code = 99;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    EXPECT_EQ(code, 0u);
    const std::string said = hostkit::ReadFileBytes(result);
    EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(said.data()), said.size() / sizeof(wchar_t)),
              L"The record could not be written: the file is open in another program");
    DeleteFileW(result.c_str());

    PumpFor(200);
    Press();
    StopSimulation();
    ASSERT_TRUE(Closed(path));
    // The first panel's recording, whole: one header, rows of six fields, times rising.
    const hostkit::TCsvText csv = hostkit::ReadCsv(hostkit::ReadFileBytes(path));
    ASSERT_EQ(csv.Error, "") << csv.ErrorAt;
    ASSERT_GE(csv.Rows.size(), 3u);
    EXPECT_EQ(csv.Rows[0], (std::vector<std::string>{"time_s", "LED0", "SW1", "U2", "D3", "BAR4"}));
    double lastTime = -1;
    for (size_t r = 1; r < csv.Rows.size(); ++r) {
        ASSERT_EQ(csv.Rows[r].size(), 6u) << r;
        const double time = std::stod(csv.Rows[r][0]);
        EXPECT_GT(time, lastTime) << r;
        lastTime = time;
    }
    DeleteFileW(path.c_str());
}

// A file name typed into the Save As dialog whose whole path is longer than MAX_PATH: the
// recording goes to that very path, or is refused with a message while the dialog stays open;
// never to a path cut short, and the dialog never takes it (this Wine's overruns its stack).
TEST_F(Recording, ASaveAsPathLongerThanMaxPathIsRecordedWholeOrRefused) {
    std::wstring dir = TempPath(L"varnodelt-long");
    std::vector<std::wstring> made{L"\\\\?\\" + dir};  // \\?\ forms, deepest last
    while (dir.size() < 280) {
        dir += L"\\" + std::wstring(50, L'd') + std::to_wstring(made.size());
        made.push_back(L"\\\\?\\" + dir);
    }
    for (const std::wstring& d : made)
        ASSERT_TRUE(CreateDirectoryW(d.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS) << GetLastError();
    const std::wstring path = dir + L"\\" + std::wstring(30, L'f') + L".csv";
    ASSERT_GT(path.size(), static_cast<size_t>(MAX_PATH));
    Press();
    StartSimulation();
    std::wstring message;
    bool dialogStayed = false;
    std::thread user([&] {
        const DWORD thread = GetWindowThreadProcessId(panel, nullptr);
        HWND dialog = SaveAs(thread, path, nullptr);
        // Either the panel records (no box), or the dialog or the panel says why it cannot.
        HWND box = AwaitDialog(thread, 3000, dialog);
        if (!box) return;
        message = TextOf(GetDlgItem(box, 0xFFFF));
        PostMessageW(box, WM_COMMAND, IDOK, 0);
        while (IsWindow(box)) Sleep(10);
        dialogStayed = IsWindow(dialog) && IsWindowVisible(dialog);
        if (IsWindow(dialog)) PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    CtrlKey('R');
    user.join();
    const bool recording = WindowText(panel).find(L"Recording") != std::wstring::npos;
    PumpFor(200);
    Press();
    StopSimulation();
    const std::wstring whole = L"\\\\?\\" + path;
    if (recording) {
        const hostkit::TCsvText csv = hostkit::ReadCsv(hostkit::ReadFileBytes(whole));
        EXPECT_EQ(csv.Error, "");
        EXPECT_GE(csv.Rows.size(), 2u);
        EXPECT_EQ(message, L"");
    } else {
        EXPECT_EQ(message, L"The whole path is longer than 259 characters. Choose a shorter name or folder.");
        EXPECT_TRUE(dialogStayed) << "the dialog stays open for another name";
    }
    // Nothing was made at any shorter path on the way.
    WIN32_FIND_DATAW found;
    for (const std::wstring& d : made) {
        HANDLE f = FindFirstFileW((d + L"\\*.csv").c_str(), &found);
        const bool any = f != INVALID_HANDLE_VALUE;
        if (any) FindClose(f);
        EXPECT_EQ(any, recording && d == made.back()) << "in the folder of " << d.size() << " characters";
    }
    DeleteFileW(whole.c_str());
    for (auto it = made.rbegin(); it != made.rend(); ++it) RemoveDirectoryW(it->c_str());
}

}  // namespace

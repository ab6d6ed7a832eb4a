// The live display's cost measured on this machine: the floor (a small window of our own making a
// pass the plain way: one hold of the lock, the values read, the lock let go), the product reached
// through varnodelt.dll as a host reaches it, and the platform layer alone building the same
// controls. Prints one table and writes a plot of pass time against components. A benchmark: it
// asserts nothing.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/controls/check_box.h"
#include "platform/controls/dial.h"
#include "platform/controls/label.h"
#include "platform/controls/led.h"
#include "platform/controls/progress_bar.h"
#include "platform/controls/seven_segment.h"
#include "platform/form/form.h"
#include "hostkit/picture.h"
#include "tests/support/dialogs.h"
#include "tests/support/host.h"
#include "tests/support/plugin.h"
#include "tests/support/siblings.h"
#include "tests/bench/costs.h"
#include "tests/bench/heap_census.h"
#include "tests/bench/page_keys.h"
#include "tests/bench/holds.h"
#include "tests/bench/plain_pass.h"

using namespace testhost;
// The parts every measure shares (clocks, memory, the mix of components, finding the panel).
using namespace bench;

namespace {

constexpr UINT kPass = WM_USER;  // the panel's refresh pass
constexpr UINT kLed = WM_USER + 1;
constexpr UINT kRecordBatch = WM_USER + 3;  // a recording's batch, posted to run between passes
// 12 has to stay first: main takes product[0] as the base for the ratios and asks for the full set
// of measures at that size. 65535 is the most that DoClick's uint16_t count can carry, and the
// plot's axis runs from 10 to 100000.
const int kSizes[] = {12, 1000, 10000, 65535};

// Takes a copy because it sorts. With an even count it gives the upper of the two middle values,
// so {1, 2, 3, 4} gives 3; with none it gives NAN, which goes through to the printed table.
double Median(std::vector<double> v) {
    if (v.empty()) return NAN;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
double Max(const std::vector<double>& v) { return v.empty() ? NAN : *std::max_element(v.begin(), v.end()); }
// Kernel and user time of the whole process, so a difference of two calls also includes the CPU of
// the sending threads. FILETIME counts 100 ns units: 10,000 of them make one millisecond.
double CpuMs() {
    FILETIME c, e, k, u;
    GetProcessTimes(GetCurrentProcess(), &c, &e, &k, &u);
    auto ms = [](FILETIME f) { return (static_cast<double>(f.dwHighDateTime) * 4294967296.0 + f.dwLowDateTime) / 1e4; };
    return ms(k) + ms(u);
}
// Dispatches messages for `ms`, asleep while none comes (the tests' pump wakes every 5 ms).
void Idle(DWORD ms) {
    // The wait is worked out again from `end` on each turn, so messages that arrive do not
    // lengthen the total. The loop condition keeps end - now above zero, so the unsigned
    // subtraction cannot wrap.
    const ULONGLONG end = GetTickCount64() + ms;
    for (ULONGLONG now = GetTickCount64(); now < end; now = GetTickCount64()) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(end - now), QS_ALLINPUT);
        MSG m;
        // A pass sent by another thread is not returned here: PeekMessageW runs its window
        // procedure inside the call. That is how the panel and the floor window get their passes
        // while the bench idles.
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
    }
}

// ---- the mix of components: LED, digit, bar, check box, dial, again and again ----

// The height each kind takes in the panel's column, its gap included.
const int kRowHeight[Kinds] = {18, 31, 18, 18, 52};
// Check boxes and dials are left out, so three kinds in five count as refreshed.
bool Refreshed(int kind) { return kind == Led || kind == Segments || kind == Bar; }

// The kinds of the refreshed components whose rows meet the first screen of the panel.
std::vector<Kind> RefreshedKindsInView(int components) {
    std::vector<Kind> kinds;
    for (int k = 0, top = kFirstTop; k < components && top < kClientHeight; ++k) {
        if (Refreshed(k % Kinds)) kinds.push_back(static_cast<Kind>(k % Kinds));
        top += kRowHeight[k % Kinds];
    }
    return kinds;
}

// Refreshed components whose rows meet the first screen of the panel.
int RefreshedInView(int components) {
    int n = 0;
    // A component counts when its row starts above the bottom edge, even if the row is cut off
    // there. One round of the five kinds takes 18 + 31 + 18 + 18 + 52 = 137, so twelve components
    // take 2 x 137 + 18 + 31 = 323; if all of them fit, 8 are refreshed ones.
    for (int k = 0, top = kFirstTop; k < components && top < kClientHeight; ++k) {
        if (Refreshed(k % Kinds)) ++n;
        top += kRowHeight[k % Kinds];
    }
    return n;
}

// ---- the floor: a window of our own making a pass the plain way ----

// One hold of the lock per pass, the values of the controls in view read, the lock let go; a
// pass is timed inside the window procedure, as the panel's are.
struct Floor {
    HWND hwnd = nullptr;
    HANDLE mutex = CreateMutexW(nullptr, FALSE, nullptr);
    int controls = 0;  // values read per pass
    std::vector<double> values = std::vector<double>(1024, 1.0), read = values;
    std::vector<double> passesUs;
    Floor() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = Proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"BenchFloor";
        RegisterClassW(&wc);
        hwnd = CreateWindowW(L"BenchFloor", L"floor", WS_OVERLAPPEDWINDOW, 0, 0, 204, 506, nullptr, nullptr,
                             wc.hInstance, nullptr);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~Floor() {
        DestroyWindow(hwnd);
        CloseHandle(mutex);
    }
    void Pass() {
        const auto t0 = Clock::now();
        WaitForSingleObject(mutex, INFINITE);
        std::copy_n(values.begin(), std::min<size_t>(static_cast<size_t>(controls), values.size()), read.begin());
        ReleaseMutex(mutex);
        passesUs.push_back(Us(Clock::now() - t0));
    }
    static LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM w, LPARAM l) {
        if (msg == kPass) {
            reinterpret_cast<Floor*>(GetWindowLongPtrW(h, GWLP_USERDATA))->Pass();
            return 0;
        }
        return DefWindowProcW(h, msg, w, l);
    }
};

// passUs is timed by the sending thread and so includes the trip between threads; lockUs and
// peekUs are timed on the window's own thread without one.
struct FloorFigures {
    double roundTripUs, lockUs, peekUs, passUs;  // passUs: with `controls` in view
};

FloorFigures MeasureFloor(int controls) {
    Floor f;
    FloorFigures r{};
    constexpr int kN = 2000;
    std::atomic<bool> done{false};
    Clock::duration sent{};
    std::thread t([&] {
        const auto t0 = Clock::now();
        for (int i = 0; i < kN; ++i) SendMessageW(f.hwnd, WM_NULL, 0, 0);
        sent = Clock::now() - t0;
        f.controls = controls;
        for (int i = 0; i < 200; ++i) SendMessageW(f.hwnd, kPass, 0, 0);
        r.passUs = Median(f.passesUs);
        done = true;
    });
    while (!done) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    }
    t.join();
    r.roundTripUs = Us(sent) / kN;
    auto t0 = Clock::now();
    for (int i = 0; i < kN * 5; ++i) {
        WaitForSingleObject(f.mutex, INFINITE);
        ReleaseMutex(f.mutex);
    }
    r.lockUs = Us(Clock::now() - t0) / (kN * 5);
    t0 = Clock::now();
    MSG m;
    for (int i = 0; i < kN * 5; ++i) PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE);
    r.peekUs = Us(Clock::now() - t0) / (kN * 5);
    return r;
}

// The floor program's CPU over `ms` while a thread sends it a pass every 20 ms (or nothing).
double FloorCpu(int controls, bool running, DWORD ms) {
    // Window and sender live in this process, so CpuMs counts both sides, as it does for the
    // product, whose refresh thread also runs in here.
    Floor f;
    f.controls = controls;
    std::atomic<bool> stop{false};
    std::thread t;
    if (running)
        t = std::thread([&] {
            HANDLE timer = CreateWaitableTimerExW(nullptr, nullptr, 2 /* high resolution */, TIMER_ALL_ACCESS);
            while (!stop) {
                LARGE_INTEGER due;
                // Negative means relative, in units of 100 ns: 200,000 of them make 20 ms. The
                // timer is set again after each pass has returned, so the period is 20 ms plus the
                // length of the pass.
                due.QuadPart = -200000;
                SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE);
                WaitForSingleObject(timer, INFINITE);
                SendMessageW(f.hwnd, kPass, 0, 0);
            }
            CloseHandle(timer);
        });
    const double c0 = CpuMs();
    Idle(ms);
    const double used = CpuMs() - c0;
    stop = true;
    if (t.joinable()) {
        // The sender may be inside SendMessageW, or one 20 ms wait away from a last send. join
        // handles no messages, so joining straight away could leave both threads waiting for each
        // other; 50 ms of pumping lets that last send return.
        PumpUntil([] { return false; }, 50);
        t.join();
    }
    return used;
}

// The same plain pass sent every 20 ms by a thread waiting on a high-resolution timer, as the
// refresh thread sends the panel's, while the window's thread sleeps in its pump in between:
// each pass finds its thread (and the wineserver) asleep, as every pass of the panel does. Not
// the floor of the targets (that stays the plain pass, sent back to back): it shows what the
// same lock, copy and release cost at the pace of a refresh. `repeats` medians of `passes`.
std::vector<double> PacedFloorPasses(int controls, int repeats, int passes) {
    Floor f;
    f.controls = controls;
    std::vector<double> medians;
    for (int r = 0; r < repeats; ++r) {
        f.passesUs.clear();
        std::atomic<bool> done{false};
        std::thread t([&] {
            HANDLE timer = CreateWaitableTimerExW(nullptr, nullptr, 2 /* high resolution */, TIMER_ALL_ACCESS);
            for (int i = 0; i < passes; ++i) {
                LARGE_INTEGER due;
                due.QuadPart = -200000;
                SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE);
                WaitForSingleObject(timer, INFINITE);
                SendMessageW(f.hwnd, kPass, 0, 0);
            }
            CloseHandle(timer);
            done = true;
        });
        while (!done) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
            MSG m;
            while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
        }
        t.join();
        medians.push_back(Median(f.passesUs));
    }
    return medians;
}

// ---- the product, through the DLL ----

// What the bench's window procedure sees of the panel's messages.
struct Watch {
    WNDPROC old = nullptr;
    std::vector<double> passes;
    int paints = 0, ledToggles = 0;
    // The recording's batches handled since the last reset: how many, and the panel thread's time in them.
    long long batches = 0;
    double batchUs = 0;
    // A changed value: the time it was written and the colour it should show at (x, y).
    std::atomic<bool> pending{false};
    Clock::time_point written;
    COLORREF expected = 0;
    std::vector<double> latencies;
    // Set while every value in view changes before each pass: writes them under the lock.
    std::function<void()> change;
    void Reset(WNDPROC previous) {
        old = previous;
        passes.clear();
        latencies.clear();
        paints = ledToggles = 0;
        batches = 0;
        batchUs = 0;
        pending = false;
    }
} g_watch;

constexpr int kProbeX = 13, kProbeY = kFirstTop + 8;  // the first LED's centre

LRESULT CALLBACK PanelProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    auto& s = g_watch;
    if (msg == kPass) {
        if (s.change) s.change();
        const auto t0 = Clock::now();
        const LRESULT r = CallWindowProcW(s.old, h, msg, w, l);
        // A changed value counts until it is on the screen, as the plain pass's blit does.
        if (s.change) UpdateWindow(h);
        s.passes.push_back(Us(Clock::now() - t0));
        return r;
    }
    if (msg == kLed) ++s.ledToggles;
    if (msg == kRecordBatch) {
        const auto t0 = Clock::now();
        const LRESULT r = CallWindowProcW(s.old, h, msg, w, l);
        ++s.batches;
        s.batchUs += Us(Clock::now() - t0);
        return r;
    }
    const LRESULT r = CallWindowProcW(s.old, h, msg, w, l);
    if (msg == WM_PAINT) {
        ++s.paints;
        if (s.pending) {
            HDC dc = GetDC(h);
            const COLORREF c = GetPixel(dc, kProbeX, kProbeY);
            ReleaseDC(h, dc);
            if (c == s.expected) {
                s.latencies.push_back(Us(Clock::now() - s.written));
                s.pending = false;
            }
        }
    }
    return r;
}

struct ProductFigures {
    double doClickMs = 0, bytesPerComponent = 0, passUs = 0, passMaxUs = 0, changeUs = 0, changeMaxUs = 0;
    double paintsPerPass = 0;
    double cpuStoppedMs = 0, cpuRunningMs = 0;
    double fullRepaintUs = 0, oneControlUs = 0, bitBltUs = 0;
    int inView = 0;
    // The median pass of each of five windows of a run: values unchanged, then every value in
    // view changed before each pass.
    std::vector<double> unchangedUs, changingUs;
    std::vector<bench::HoldFigure> holds;  // at kHoldComponents only
    // The same run recorded to a file (at kRecordSizes only), in windows taken in turn with
    // windows of the run not recorded: the median pass of each, the longest pass recording, the
    // recording's batches (the panel thread's time in them per pass), and what the files hold.
    bool recorded = false;
    std::vector<double> plainWindowsUs, recordWindowsUs;
    double recordPassMaxUs = 0, batchUsPerPass = 0, batchesPerPass = 0, recordBytesPerRow = 0;
    long long recordRows = 0, recordPasses = 0;
    // Committed memory per component after a page-by-page scroll through every component during
    // the run, and once the panel closed and the plug-in's object was released (scrolled runs only).
    bool scrolled = false;
    double scrolledBytesPerComponent = 0, closedBytesPerComponent = 0;
};

constexpr int kRecordSizes[] = {1000, 65535};
constexpr int kRepeats = 5;

// The medians of `parts` consecutive runs of `v`.
std::vector<double> ChunkMedians(const std::vector<double>& v, int parts) {
    std::vector<double> out;
    const size_t each = v.size() / static_cast<size_t>(parts);
    if (each == 0) return out;
    for (int p = 0; p < parts; ++p)
        out.push_back(Median(std::vector<double>(v.begin() + static_cast<std::ptrdiff_t>(p * each),
                                                 v.begin() + static_cast<std::ptrdiff_t>((p + 1) * each))));
    return out;
}

constexpr int kHoldComponents = 65535;

// Sent, not posted: on the panel's own thread the click has been handled when this returns. The
// same point is clicked once to start the run and once to stop it.
void ClickAt(HWND panel, int x, int y) {
    SendMessageW(panel, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    SendMessageW(panel, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

double TimeRepaint(HWND panel, const RECT* area, int n) {
    // Clears what was already waiting to be painted, so the first timed turn does not pay for it.
    UpdateWindow(panel);
    const auto t0 = Clock::now();
    for (int i = 0; i < n; ++i) {
        // Each invalidation is painted at once by UpdateWindow; without that, the n invalidations
        // would merge into a single paint.
        InvalidateRect(panel, area, FALSE);
        UpdateWindow(panel);
    }
    // GDI may hold drawing calls back in a batch, so the flush stays inside the timed span.
    GdiFlush();
    return Us(Clock::now() - t0) / n;
}

double TimeBitBlt(HWND panel, int n) {
    RECT client;
    GetClientRect(panel, &client);
    HDC dc = GetDC(panel);
    HDC mem = CreateCompatibleDC(dc);
    BITMAPINFO bi{};
    // A negative height makes the bitmap top-down. Its size is that of the client area, so one
    // blit covers the whole page.
    bi.bmiHeader = {sizeof bi.bmiHeader, client.right, -client.bottom, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(mem, bmp);
    const auto t0 = Clock::now();
    for (int i = 0; i < n; ++i) BitBlt(dc, 0, 0, client.right, client.bottom, mem, 0, 0, SRCCOPY);
    GdiFlush();
    const double us = Us(Clock::now() - t0) / n;
    // A bitmap cannot be deleted while it is selected into a device context, so the old one goes
    // back in first.
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(panel, dc);
    // The window shows the panel again.
    InvalidateRect(panel, nullptr, FALSE);
    UpdateWindow(panel);
    return us;
}

// Ctrl+R on the panel; the Save As dialog, when it opens, answered with `path`.
void CtrlR(HWND panel, const std::wstring& path) {
    std::thread user;
    // Started before the key is sent: the dialog opens inside that SendMessageW, which does not
    // return until the dialog is answered. An empty path means no dialog is expected, as when a
    // recording is stopped.
    if (!path.empty()) user = testhost::AnswerSaveAs(GetCurrentThreadId(), path, nullptr);
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    // A sent WM_KEYDOWN does not change the thread's key state, so Ctrl is marked as held by hand,
    // 0x80 being the bit for down. It is cleared afterwards, or later keys on this thread would
    // still look like Ctrl combinations.
    keys[VK_CONTROL] = 0x80;
    SetKeyboardState(keys);
    SendMessageW(panel, WM_KEYDOWN, 'R', 1);
    keys[VK_CONTROL] = 0;
    SetKeyboardState(keys);
    if (user.joinable()) user.join();
}

// The rows of a recording's file, and its bytes after the header.
struct RecordedFile {
    long long rows = 0, bytes = 0;
};
RecordedFile ReadRecorded(const std::wstring& path) {
    RecordedFile r;
    HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return r;
    std::string text(static_cast<size_t>(GetFileSize(f, nullptr)), '\0');
    DWORD got = 0;
    ReadFile(f, text.data(), static_cast<DWORD>(text.size()), &got, nullptr);
    CloseHandle(f);
    // Names hold no line break here: the header is the first line.
    const size_t header = text.find("\r\n") + 2;
    r.rows = std::count(text.begin() + static_cast<std::ptrdiff_t>(header), text.end(), '\n');
    r.bytes = static_cast<long long>(text.size() - header);
    return r;
}

// Pairs of windows, many and short: the load of a shared machine drifts over seconds.
constexpr int kRecordPairs = 9;
constexpr DWORD kRecordWindowMs = 700, kRecordSettleMs = 200;

// During a run, with the same controls in view and the same values: windows of passes not
// recorded and recorded taken in turn, so that both see the same run, the same moment and the
// same load of the machine. Each recording is started with Ctrl+R and the Save As dialog, and
// stopped with Ctrl+R; its file's rows are counted against the passes it lasted.
void MeasureRecordedPasses(HWND panel, int components, ProductFigures& r) {
    wchar_t full[MAX_PATH] = {};
    GetFullPathNameW((L"record-panel-" + std::to_wstring(components) + L".csv").c_str(), MAX_PATH, full, nullptr);
    long long bytes = 0, batches = 0, windowPasses = 0;
    double batchUs = 0;
    for (int i = 0; i < kRecordPairs; ++i) {
        PumpFor(kRecordSettleMs);
        g_watch.passes.clear();
        Idle(kRecordWindowMs);
        r.plainWindowsUs.push_back(Median(g_watch.passes));

        DeleteFileW(full);
        g_watch.passes.clear();
        CtrlR(panel, full);
        PumpFor(kRecordSettleMs);
        const size_t before = g_watch.passes.size();
        g_watch.batches = 0;
        g_watch.batchUs = 0;
        Idle(kRecordWindowMs);
        const std::vector<double> window(g_watch.passes.begin() + static_cast<std::ptrdiff_t>(before),
                                         g_watch.passes.end());
        batches += g_watch.batches;
        batchUs += g_watch.batchUs;
        windowPasses += static_cast<long long>(window.size());
        r.recordWindowsUs.push_back(Median(window));
        r.recordPassMaxUs = std::max(r.recordPassMaxUs, Max(window));
        CtrlR(panel, L"");  // stops it: the file is whole and closed
        r.recordPasses += static_cast<long long>(g_watch.passes.size());
        const RecordedFile file = ReadRecorded(full);
        r.recordRows += file.rows;
        bytes += file.bytes;
        DeleteFileW(full);
    }
    r.batchUsPerPass = windowPasses ? batchUs / static_cast<double>(windowPasses) : NAN;
    r.batchesPerPass = windowPasses ? static_cast<double>(batches) / static_cast<double>(windowPasses) : NAN;
    r.recordBytesPerRow = r.recordRows ? static_cast<double>(bytes) / static_cast<double>(r.recordRows) : 0;
    r.recorded = true;
}

// Page by page to the end, each page drawn and the panel's messages handled, as a user holding
// Page Down does.
void ScrollThroughEverything(HWND panel) {
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    for (int guard = 0; guard < 1000000; ++guard) {
        GetScrollInfo(panel, SB_VERT, &si);
        if (si.nPos + static_cast<int>(si.nPage) > si.nMax) break;
        SendMessageW(panel, WM_VSCROLL, SB_PAGEDOWN, 0);
        UpdateWindow(panel);
        hostkit::Pump();
    }
}

// A thread of the bench's own, made before anything is measured, parked until it is given its
// work and again after it until the measures are done: under Wine a thread's stack stays
// committed after it exits until another thread exits, and the bench's stacks must count neither
// for nor against the panel's memory.
class ParkedThread {
public:
    ParkedThread()
        : go_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
          done_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
          end_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
          thread_([this] {
              WaitForSingleObject(go_, INFINITE);
              if (work_) work_();
              SetEvent(done_);
              WaitForSingleObject(end_, INFINITE);
          }) {}
    ~ParkedThread() {
        Start(nullptr);
        SetEvent(end_);
        thread_.join();
        for (HANDLE h : {go_, done_, end_}) CloseHandle(h);
    }
    ParkedThread(const ParkedThread&) = delete;
    ParkedThread& operator=(const ParkedThread&) = delete;
    // Once; later calls do nothing.
    void Start(std::function<void()> work) {
        if (started_) return;
        started_ = true;
        work_ = std::move(work);
        SetEvent(go_);
    }
    // The work given to Start is over; the thread stays until this ends.
    void WaitDone() { WaitForSingleObject(done_, INFINITE); }

private:
    HANDLE go_, done_, end_;
    std::function<void()> work_;
    bool started_ = false;
    std::thread thread_;
};

ProductFigures MeasureProduct(int components, bool full, bool scroll = false) {
    ParkedThread simulation;  // the simulation below: made before the first measure
    const int threads = ThreadsOfThisProcess();
    ProductFigures r;
    r.inView = RefreshedInView(components);
    Plugin plugin;
    HostWindow host;
    TestMath math;
    HMODULE compo = LoadLibraryW(L"benchcompo.dll");
    using SetFn = void (*)(int, const uint8_t*, const TTypeCompoDonVisual*);
    auto set = reinterpret_cast<SetFn>(reinterpret_cast<void*>(GetProcAddress(compo, "BenchCompoSet")));
    HostArray<TabLibDll> dll{4};
    HostArray<AComposant> comps{static_cast<size_t>(components)};
    HostArray<double> params{100};
    dll[0] = Row(L"trilvane.dll", reinterpret_cast<uint64_t>(math.Module));
    dll[1] = Row(L"benchcompo.dll", reinterpret_cast<uint64_t>(compo), 100);
    dll[2] = Row(L"Varnodelt.dll", reinterpret_cast<uint64_t>(plugin.Module), 0, 8);
    TTypeCompoDonVisual visuals[Kinds];
    for (int k = 0; k < Kinds; ++k) visuals[k] = KindVisual(k);
    set(Kinds, kKindCodes, visuals);
    for (int k = 0; k < components; ++k)
        comps[k] = Component(100, L"C", static_cast<uint16_t>(k), static_cast<uint16_t>(k));
    plugin.ZOzavoza(reinterpret_cast<uint64_t>(host.Handle()), reinterpret_cast<uint64_t>(host.Handle()), 9, dll.Ref());
    void* object = nullptr;
    plugin.CreatePlugin(reinterpret_cast<IUtilLog**>(&object));
    const auto& v = **static_cast<const UtilLogVtbl**>(object);

    // Measured once the thread that gives a call's module reference back has ended, waited for
    // without handling messages: the panel's first paint (its back buffer) is not construction's.
    auto settled = [&] {
        for (int k = 0; k < 200 && ThreadsOfThisProcess() > threads; ++k) Sleep(5);
        return PrivateBytes();
    };
    const long long m0 = settled();
    CensusStart();
    const auto t0 = Clock::now();
    v.DoClick(object, reinterpret_cast<uint64_t>(host.Handle()), static_cast<uint16_t>(components), comps.Ref(),
              dll.Ref(), params.Ref(), nullptr);
    r.doClickMs = Us(Clock::now() - t0) / 1000;
    r.bytesPerComponent = static_cast<double>(settled() - m0) / components;
    // VARNODELT_BENCH_CENSUS=1: where the heaps' bytes are at each moment, on stderr.
    const bool census = scroll && GetEnvironmentVariableW(L"VARNODELT_BENCH_CENSUS", nullptr, 0) > 0;
    if (census) PrintHeapCensus("at open", components);

    HWND panel = FindPanel(host.Handle());
    if (panel == nullptr) {
        std::fprintf(stderr, "no panel for %d components\n", components);
        v.Release(object);
        FreeLibrary(compo);
        return r;
    }
    PumpFor(100);
    if (components == kHoldComponents && !scroll) r.holds = bench::HoldBench(panel, math.Mutex(), POINT{124, 20}).MeasureAll();
    g_watch.Reset(reinterpret_cast<WNDPROC>(SetWindowLongPtrW(panel, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(PanelProc))));
    if (full) {
        const double c0 = CpuMs();
        Idle(5000);
        r.cpuStoppedMs = CpuMs() - c0;
        RECT led{5, kFirstTop, 22, kFirstTop + 17};
        r.fullRepaintUs = TimeRepaint(panel, nullptr, 200);
        r.oneControlUs = TimeRepaint(panel, &led, 200);
        r.bitBltUs = TimeBitBlt(panel, 200);
    }

    // A run: the simulation writes the first LED's value now and then, under the maths mutex.
    HANDLE mutex = math.Mutex();
    ClickAt(panel, 124, 20);
    PumpFor(300);
    g_watch.passes.clear();
    g_watch.paints = g_watch.ledToggles = 0;
    const double c0 = CpuMs();
    Idle(full ? 5000 : 1500);
    if (full) r.cpuRunningMs = CpuMs() - c0;
    const size_t passes = g_watch.passes.size();
    r.passUs = Median(g_watch.passes);
    r.passMaxUs = Max(g_watch.passes);
    r.paintsPerPass = passes ? static_cast<double>(g_watch.paints - g_watch.ledToggles) / passes : NAN;
    r.unchangedUs = ChunkMedians(g_watch.passes, kRepeats);
    {
        const size_t shown = std::min<size_t>(static_cast<size_t>(components), 40);
        g_watch.change = [&, shown] {
            WaitForSingleObject(mutex, INFINITE);
            for (size_t k = 0; k < shown; ++k) comps[k].TypeRecCtrl = comps[k].TypeRecCtrl == 0 ? 1 : 0;
            ReleaseMutex(mutex);
        };
        g_watch.passes.clear();
        Idle(1500);
        g_watch.change = nullptr;
        r.changingUs = ChunkMedians(g_watch.passes, kRepeats);
        for (size_t k = 0; k < shown; ++k) comps[k].TypeRecCtrl = 0;
        PumpFor(100);
    }

    std::atomic<bool> stop{false};
    simulation.Start([&] {
        for (int s = 1; s <= 20 && !stop; ++s) {
            Sleep(37 + (s * 13) % 29);  // any phase of the 20 ms wait
            WaitForSingleObject(mutex, INFINITE);
            comps[0].TypeRecCtrl = s % 2;
            g_watch.expected = s % 2 ? RGB(255, 0, 0) : RGB(0xC0, 0xC0, 0xC0);
            g_watch.written = Clock::now();
            g_watch.pending = true;
            ReleaseMutex(mutex);
            while (g_watch.pending && !stop) Sleep(1);
        }
        stop = true;
    });
    PumpUntil([&] { return stop.load(); }, 60000);
    stop = true;
    simulation.WaitDone();
    r.changeUs = Median(g_watch.latencies);
    r.changeMaxUs = Max(g_watch.latencies);
    if (std::find(std::begin(kRecordSizes), std::end(kRecordSizes), components) != std::end(kRecordSizes) && !scroll)
        MeasureRecordedPasses(panel, components, r);
    if (scroll) {
        ScrollThroughEverything(panel);
        PumpFor(300);
        r.scrolled = true;
        r.scrolledBytesPerComponent = static_cast<double>(settled() - m0) / components;
        if (census) PrintHeapCensus("after the scroll", components);
        SendMessageW(panel, WM_VSCROLL, SB_TOP, 0);
        UpdateWindow(panel);
    }

    ClickAt(panel, 124, 20);
    PumpUntil([&] { return host.Lines().size() >= 3; }, 60000);
    SetWindowLongPtrW(panel, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_watch.old));
    SendMessageW(panel, WM_CLOSE, 0, 0);
    PumpFor(100);
    v.Release(object);
    FreeLibrary(compo);
    if (scroll) r.closedBytesPerComponent = static_cast<double>(settled() - m0) / components;
    if (census) PrintHeapCensus("after close", components);
    return r;
}

// ---- the platform layer alone, building what the panel builds ----

struct PlatformFigures {
    double ms = 0, bytesPerComponent = 0;
};

PlatformFigures MeasurePlatform(int components) {
    using namespace platform;
    using namespace hostkit;
    const long long m0 = PrivateBytes();
    const auto t0 = Clock::now();
    TFormDesign d;
    d.Caption = L"Actions Composants";
    d.ClientWidth = 204;
    d.ClientHeight = kClientHeight;
    d.Color = clSilver;
    d.FormStyle = fsStayOnTop;
    d.Position = poScreenCenter;
    auto form = std::make_unique<TForm>(d);
    auto label = [&](const TControl& beside, int top, const std::wstring& text) {
        auto l = std::make_unique<TLabel>();
        l->SetTop(top);
        l->SetLeft(6 + beside.Width());
        l->SetCaption(text);
        form->InsertControl(std::move(l));
    };
    int top = kFirstTop;
    for (int k = 0; k < components; ++k) {
        const std::wstring name = L"#C" + std::to_wstring(k);
        TControl* c = nullptr;
        switch (k % Kinds) {
            case Led: {
                auto led = std::make_unique<TLed>();
                led->SetColorOn(clRed);
                led->SetColorOff(clSilver);
                c = form->InsertControl(std::move(led));
                break;
            }
            case Segments: {
                auto s = std::make_unique<TSegmentDisplay>();
                s->SetSegmentLitColor(clRed);
                s->Digits().Add()->SetUseDP(true);
                c = form->InsertControl(std::move(s));
                break;
            }
            case Bar: {
                auto b = std::make_unique<TBarGraph>();
                b->SetHeight(17);
                b->SetPosition(50);
                c = form->InsertControl(std::move(b));
                break;
            }
            case Box: {
                auto b = std::make_unique<TCheckBox>();
                b->SetCaption(name);
                c = form->InsertControl(std::move(b));
                break;
            }
            case Dial: {
                auto b = std::make_unique<TDial>();
                b->SetPointerShape(psTriangle);
                b->SetTickStyle(tsNone);
                b->SetPosition(50);
                c = form->InsertControl(std::move(b));
                break;
            }
        }
        c->SetLeft(5);
        c->SetTop(top);
        c->SetTag(k);
        if (k % Kinds != Box) label(*c, top, name);
        if (k % Kinds == Dial) label(*c, top + 25, L"25 V");
        top += c->Height() + 1;
    }
    form->VertScrollBar().SetRange(top);
    form->Show();
    PlatformFigures r;
    r.ms = Us(Clock::now() - t0) / 1000;
    r.bytesPerComponent = static_cast<double>(PrivateBytes() - m0) / components;
    PumpFor(100);
    return r;
}

// ---- the plot ----

void Plot(const std::vector<std::pair<int, ProductFigures>>& rows, double floorPassUs, const std::wstring& file) {
    constexpr int W = 640, H = 400, L = 70, R = 20, T = 40, B = 50;
    double top = floorPassUs;
    for (const auto& [n, p] : rows) top = std::max({top, p.passUs, p.passMaxUs});
    top *= 1.15;
    const double x0 = std::log10(10.0), x1 = std::log10(100000.0);
    auto X = [&](double n) { return L + static_cast<int>((std::log10(n) - x0) / (x1 - x0) * (W - L - R)); };
    auto Y = [&](double us) { return H - B - static_cast<int>(us / top * (H - T - B)); };
    hostkit::TPicture pic = bench::RenderPlot(W, H, [&](HDC dc) {
        SetDCPenColor(dc, RGB(0, 0, 0));
        MoveToEx(dc, L, T, nullptr);
        LineTo(dc, L, H - B);
        LineTo(dc, W - R, H - B);
        auto text = [&](int x, int y, const std::wstring& s) { TextOutW(dc, x, y, s.c_str(), static_cast<int>(s.size())); };
        for (int e = 1; e <= 5; ++e) {
            const int x = X(std::pow(10.0, e));
            MoveToEx(dc, x, H - B, nullptr);
            LineTo(dc, x, H - B + 5);
            text(x - 12, H - B + 8, L"1e" + std::to_wstring(e));
        }
        for (int i = 0; i <= 4; ++i) {
            const double us = top * i / 4;
            MoveToEx(dc, L - 5, Y(us), nullptr);
            LineTo(dc, L, Y(us));
            wchar_t b[32];
            swprintf(b, 32, L"%.1f ms", us / 1000);
            text(4, Y(us) - 7, b);
        }
        text(L, 10, L"Refresh pass time against components (mixed kinds), under Wine");
        text(W / 2 - 40, H - 20, L"components (log)");
        SetDCPenColor(dc, RGB(0x80, 0x80, 0x80));
        MoveToEx(dc, L, Y(floorPassUs), nullptr);
        LineTo(dc, W - R, Y(floorPassUs));
        text(W - R - 150, Y(floorPassUs) - 16, L"floor: one hold per pass, own window");
        SetDCPenColor(dc, RGB(0xC0, 0, 0));
        SelectObject(dc, GetStockObject(DC_BRUSH));
        SetDCBrushColor(dc, RGB(0xC0, 0, 0));
        bool first = true;
        for (const auto& [n, p] : rows) {
            if (first)
                MoveToEx(dc, X(n), Y(p.passUs), nullptr);
            else
                LineTo(dc, X(n), Y(p.passUs));
            first = false;
        }
        for (const auto& [n, p] : rows) {
            Ellipse(dc, X(n) - 3, Y(p.passUs) - 3, X(n) + 4, Y(p.passUs) + 4);
            MoveToEx(dc, X(n), Y(p.passUs), nullptr);
        }
        SetTextColor(dc, RGB(0xC0, 0, 0));
        text(L + 10, T + 4, L"product: median pass through the DLL");
    });
    if (!pic.SaveToPng(file)) std::fprintf(stderr, "the plot could not be written\n");
}

// The table of the recorded passes, for the sizes measured recorded.
void PrintRecorded(const std::vector<std::pair<int, ProductFigures>>& product) {
    std::printf("\nThe same run recorded through the panel (Ctrl+R, the Save As dialog answered; every component "
                "read in batches posted between passes): %d windows of %u ms recorded, each after one of %u ms not "
                "recorded, same controls in view; the median pass of each window, min / median / max; the batches "
                "run between passes, on the panel's thread:\n\n", kRecordPairs, static_cast<unsigned>(kRecordWindowMs),
                static_cast<unsigned>(kRecordWindowMs));
    std::printf("| components | pass not recorded | pass recorded | ratio | target | longest pass recorded | "
                "batches per pass | their time per pass | passes recorded | rows written | bytes per row |\n");
    std::printf("|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
    for (const auto& [n, p] : product) {
        if (!p.recorded) continue;
        const bench::Spread a = bench::SpreadOf(p.plainWindowsUs), b = bench::SpreadOf(p.recordWindowsUs),
                            q = bench::RatioSpread(p.recordWindowsUs, p.plainWindowsUs);
        std::printf("| %d | %.0f / %.0f / %.0f us | %.0f / %.0f / %.0f us | %.2f / %.2f / %.2f | <= 1.1 | %.0f us | "
                    "%.2f | %.0f us | %lld | %lld | %.1f |\n",
                    n, a.Min, a.Median, a.Max, b.Min, b.Median, b.Max, q.Min, q.Median, q.Max, p.recordPassMaxUs,
                    p.batchesPerPass, p.batchUsPerPass, p.recordPasses, p.recordRows, p.recordBytesPerRow);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if ((argc == 4 || argc == 5) && std::strcmp(argv[1], "--open-bytes") == 0) {
        const double bytes = bench::MeasureOpenBytes(std::atoi(argv[2]), argc == 5);
        if (FILE* f = std::fopen(argv[3], "w")) {
            std::fprintf(f, "%.3f\n", bytes);
            std::fclose(f);
        }
        return 0;
    }
    // --memory: committed memory per component after scrolling through 65,535 during a run, and after
    // the panel closed, against the 104-byte description each component has.
    if (argc > 1 && std::strcmp(argv[1], "--memory") == 0) {
        const ProductFigures p = MeasureProduct(kHoldComponents, false, true);
        std::printf("| components | at open | after scrolling through all during a run | after close |\n");
        std::printf("|---:|---:|---:|---:|\n");
        std::printf("| %d | %.0f B = %.2f x 104 | %.0f B = %.2f x 104 | %.1f B |\n", kHoldComponents,
                    p.bytesPerComponent, p.bytesPerComponent / 104, p.scrolledBytesPerComponent,
                    p.scrolledBytesPerComponent / 104, p.closedBytesPerComponent);
        return 0;
    }
    // --keys: PageDown held across the largest panel alone.
    if (argc > 1 && std::strcmp(argv[1], "--keys") == 0) {
        bench::ReportPageKeys(65535);
        return 0;
    }
    // --costs: what the screen costs from the first frame alone (opening, memory, keys, copy, expose, scroll).
    if (argc > 1 && std::strcmp(argv[1], "--costs") == 0) {
        bench::ReportCosts(std::vector<int>(std::begin(kSizes), std::end(kSizes)), L"open_memory.png");
        return 0;
    }
    // --recording: the recorded passes alone, at the sizes recorded.
    if (argc > 1 && std::strcmp(argv[1], "--recording") == 0) {
        std::vector<std::pair<int, ProductFigures>> product;
        for (int n : kRecordSizes) {
            std::fprintf(stderr, "measuring %d components\n", n);
            product.emplace_back(n, MeasureProduct(n, false));
        }
        PrintRecorded(product);
        return 0;
    }
    // --passes: the live display's table alone (the floor and the product's passes), for a quick look.
    const bool passesOnly = argc > 1 && std::strcmp(argv[1], "--passes") == 0;
    const std::wstring plotFile = argc > 1 && !passesOnly ? std::wstring(argv[1], argv[1] + std::strlen(argv[1]))
                                                          : L"pass_time.png";
    const int view12 = RefreshedInView(12);
    const FloorFigures floor = MeasureFloor(view12);

    std::vector<std::pair<int, ProductFigures>> product;
    std::vector<PlatformFigures> platformAlone;
    for (int n : kSizes) {
        std::fprintf(stderr, "measuring %d components\n", n);
        product.emplace_back(n, MeasureProduct(n, n == 12 && !passesOnly));
        platformAlone.push_back(passesOnly ? PlatformFigures{} : MeasurePlatform(n));
    }
    const double floorCpuRunning = passesOnly ? NAN : FloorCpu(view12, true, 5000);
    const double floorCpuStopped = passesOnly ? NAN : FloorCpu(view12, false, 5000);
    const ProductFigures& p12 = product[0].second;

    std::printf("Floor (own window, one hold per pass): cross-thread SendMessage round trip %.1f us, lock taken and "
                "released %.2f us, empty PeekMessage %.2f us; a pass reading %d values under one hold %.1f us\n\n",
                floor.roundTripUs, floor.lockUs, floor.peekUs, view12, floor.passUs);
    std::printf("| components | in view | pass (median / max) | pass / 12's | pass vs floor | "
                "value to pixels (median / max) | DoClick | DoClick / platform alone | bytes per component "
                "(platform alone) |\n");
    std::printf("|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
    for (size_t i = 0; i < product.size(); ++i) {
        const auto& [n, p] = product[i];
        const auto& a = platformAlone[i];
        std::printf("| %d | %d | %.2f / %.2f ms | %.2f | %.2f x | %.1f / %.1f ms | %.0f ms | %.2f | %.0f (%.0f) |\n",
                    n, p.inView, p.passUs / 1000, p.passMaxUs / 1000, p.passUs / p12.passUs,
                    p.passUs / floor.passUs, p.changeUs / 1000, p.changeMaxUs / 1000, p.doClickMs,
                    p.doClickMs / a.ms, p.bytesPerComponent, a.bytesPerComponent);
    }
    std::printf("\nPass vs floor pass with the same controls in view (12 components): %.2f x\n",
                p12.passUs / floor.passUs);
    // Against the plain way: one lock per pass, read the page, release; changing, the same with
    // the changed controls drawn into a kept page and one blit. Both timed in their window procedure.
    // Changing, two floors: each changed control drawn as an ellipse (the first floor, kept
    // beside the other), and drawn as the picture of its kind with its value's text, which is
    // the job the panel does (tests/bench/plain_pass.h).
    std::printf("\nThe pass against the plain pass (one hold, read, release; changed controls drawn into a kept "
                "page, one blit; changing: drawn as ellipses, and each as its kind with its value's text), "
                "medians of %d windows, min / median / max:\n\n", kRepeats);
    std::printf("| components | in view | values | product | plain | ratio | target |\n|---:|---:|---|---:|---:|---:|---:|\n");
    for (const auto& [n, p] : product) {
        if (n != 12 && n != 65535) continue;
        const bench::PlainPassFigures plain =
            bench::MeasurePlainPasses(p.inView, kRepeats, 100, RefreshedKindsInView(n));
        const auto row = [&](const char* what, const std::vector<double>& prod, const std::vector<double>& fl,
                             const char* target) {
            const bench::Spread a = bench::SpreadOf(prod), b = bench::SpreadOf(fl),
                                q = bench::RatioSpread(prod, fl);
            std::printf("| %d | %d | %s | %.0f / %.0f / %.0f us | %.0f / %.0f / %.0f us | %.2f / %.2f / %.2f | %s |\n", n,
                        p.inView, what, a.Min, a.Median, a.Max, b.Min, b.Median, b.Max, q.Min, q.Median, q.Max,
                        target);
        };
        row("unchanged", p.unchangedUs, plain.unchangedUs, "<= 2");
        row("changing", p.changingUs, plain.changingUs, "<= 1.5");
        row("changing, each kind drawn", p.changingUs, plain.changingDrawnUs, "<= 1.5");
        row("unchanged, against the plain pass paced at 20 ms", p.unchangedUs,
            PacedFloorPasses(p.inView, kRepeats, 100), "(the hold at a refresh's pace)");
    }
    PrintRecorded(product);
    if (passesOnly) return 0;
    std::printf("Paints per unchanged pass (run LED toggles left out): %.3f\n", p12.paintsPerPass);
    std::printf("CPU over 5 s, 12 components: stopped %.0f ms (floor %.0f ms), running %.0f ms (floor %.0f ms) = %.2f x\n",
                p12.cpuStoppedMs, floorCpuStopped, p12.cpuRunningMs, floorCpuRunning,
                p12.cpuRunningMs / floorCpuRunning);
    const double exposeFloorUs = bench::ExposeFloorUs(200);
    std::printf("Full repaint %.0f us, one changed control %.0f us, one BitBlt of the page %.0f us; floor: invalidate + "
                "WM_PAINT + one blit of a kept page %.0f us: full = %.2f x the floor\n",
                p12.fullRepaintUs, p12.oneControlUs, p12.bitBltUs, exposeFloorUs, p12.fullRepaintUs / exposeFloorUs);
    for (const auto& [n, p] : product)
        if (!p.holds.empty()) bench::PrintHolds(n, p.holds);
    Plot(product, floor.passUs, plotFile);

    bench::ReportCosts(std::vector<int>(std::begin(kSizes), std::end(kSizes)),
                       plotFile.substr(0, plotFile.find_last_of(L"/\\") + 1) + L"open_memory.png");
    bench::ReportPageKeys(65535);
    return 0;
}

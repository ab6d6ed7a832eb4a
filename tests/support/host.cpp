/*
 * Plays the host's side of the library's message protocol and keeps what it saw for tests to
 * check. A window procedure answers the language and buffer requests, copies log text out and
 * appends a record to a shared list, from which the line getters later filter. Buffers handed out
 * and pointers given back are kept in two parallel lists that the soundness check compares. Beside
 * this stand a wait that lets sent messages in, a thread count, and an exception handler that
 * counts raised failures in process-wide counters.
 */
#include "tests/support/host.h"

#include <tlhelp32.h>

#include <algorithm>
#include <atomic>
#include <sstream>

namespace testhost {

std::string Describe(const std::vector<Received>& messages) {
    std::ostringstream out;
    for (const auto& m : messages) {
        out << m.Msg << " w=" << m.WParam << " l=" << m.LParam;
        if (!m.Text.empty()) {
            out << " \"";
            // Units outside ASCII print as '?', so two different texts can look the same in a
            // failure message.
            for (wchar_t c : m.Text) out << (c < 128 ? static_cast<char>(c) : '?');
            out << '"';
        }
        out << '\n';
    }
    return out.str();
}

namespace {
constexpr wchar_t kHostClass[] = L"TestHostMainWindow";
constexpr size_t kBufferUnits = 5000;
constexpr size_t kGuardUnits = 64;
constexpr wchar_t kGuard = 0xBEEF;
}  // namespace

HostWindow::HostWindow() {
    // Each test's panels open as made: not where an earlier test's panel was left.
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Varnodelt\\Layouts");
    WNDCLASSW wc{};
    wc.lpfnWndProc = Proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kHostClass;
    RegisterClassW(&wc);
    hwnd_ = CreateWindowExW(0, kHostClass, L"Test host", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr,
                            nullptr, wc.hInstance, this);
}

HostWindow::~HostWindow() {
    if (hwnd_) {
        // Destroying the window sends it further messages; with the pointer cleared, Proc passes
        // them to DefWindowProcW and no longer touches this object.
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        DestroyWindow(hwnd_);
    }
}

LRESULT CALLBACK HostWindow::Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    }
    auto* self = reinterpret_cast<HostWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // A message that arrives before WM_NCCREATE has stored the pointer finds null here and gets
    // default handling.
    if (self == nullptr || msg < WM_USER || msg > WM_USER + 76) return DefWindowProcW(hwnd, msg, wp, lp);

    Received r{msg, wp, lp, {}};
    LRESULT result = 0;
    switch (msg) {
        case WM_HOST_LANG:
            result = self->Language;
            break;
        case WM_HOST_BUFFER:
            if (self->GiveBuffers) {
                // Each block is allocated separately, so its address stays valid when buffers_
                // grows. The whole block starts as guard values; the last 64 units must still hold
                // them later.
                auto block = std::make_unique<std::vector<wchar_t>>(kBufferUnits + kGuardUnits, kGuard);
                result = reinterpret_cast<LRESULT>(block->data());
                self->buffers_.push_back(std::move(block));
            }
            break;
        case WM_HOST_LOG:
            if (wp) {
                const auto* text = reinterpret_cast<const wchar_t*>(wp);
                // The length is bounded because a text without a terminator would otherwise be
                // read past the block's 5064 units.
                r.Text.assign(text, wcsnlen(text, kBufferUnits + kGuardUnits));
            }
            break;
        case WM_HOST_DONE:
            self->done_.push_back(reinterpret_cast<wchar_t*>(wp));
            break;
        default:
            break;
    }
    self->Messages.push_back(r);
    if (self->OnMessage) self->OnMessage(r);
    return result;
}

std::vector<std::wstring> HostWindow::Lines() const {
    std::vector<std::wstring> lines;
    for (const auto& m : Messages)
        if (m.Msg == WM_HOST_LOG) lines.push_back(m.Text);
    return lines;
}

std::vector<std::pair<std::wstring, LPARAM>> HostWindow::LinesWithKinds() const {
    std::vector<std::pair<std::wstring, LPARAM>> lines;
    for (const auto& m : Messages)
        if (m.Msg == WM_HOST_LOG) lines.emplace_back(m.Text, m.LParam);
    return lines;
}

// Compares by position, so buffers must come back in the order they were handed out: A, B returned
// as B, A gives false.
bool HostWindow::BuffersSound() const {
    if (done_.size() != buffers_.size()) return false;
    for (size_t k = 0; k < buffers_.size(); ++k) {
        if (done_[k] != buffers_[k]->data()) return false;
        for (size_t g = kBufferUnits; g < kBufferUnits + kGuardUnits; ++g)
            if ((*buffers_[k])[g] != kGuard) return false;
    }
    return true;
}

bool WaitLettingSentIn(const std::function<bool()>& done, DWORD ms) {
    const ULONGLONG end = GetTickCount64() + ms;
    for (;;) {
        if (done()) return true;
        const ULONGLONG now = GetTickCount64();
        if (now >= end) return false;
        // Waits in slices of at most 10 ms, since `done` may turn true without any message waking
        // this thread.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(std::min<ULONGLONG>(end - now, 10)),
                                  QS_SENDMESSAGE);
        MSG m;
        // The peek is what delivers pending sent messages to their window procedures; posted ones
        // stay queued.
        PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}

int ThreadsOfThisProcess() {
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    THREADENTRY32 e{};
    e.dwSize = sizeof e;
    int n = 0;
    // The snapshot covers the whole system's threads, hence the filter by process id.
    for (BOOL ok = Thread32First(snap, &e); ok; ok = Thread32Next(snap, &e))
        if (e.th32OwnerProcessID == GetCurrentProcessId()) ++n;
    CloseHandle(snap);
    return n;
}

namespace {
std::atomic<int> g_rangeErrors{0}, g_failures{0};
PVOID g_rangeHandler = nullptr;

// Continuing resumes the raising code just after its raise; other exceptions pass on to the next
// handler.
LONG CALLBACK OnException(EXCEPTION_POINTERS* info) {
    switch (info->ExceptionRecord->ExceptionCode) {
        case EXCEPTION_ARRAY_BOUNDS_EXCEEDED: ++g_rangeErrors; return EXCEPTION_CONTINUE_EXECUTION;
        case kFailureException: ++g_failures; return EXCEPTION_CONTINUE_EXECUTION;
        default: return EXCEPTION_CONTINUE_SEARCH;
    }
}
}  // namespace

// Counters and handler handle are shared, so keep one instance alive at a time; each new one
// starts from zero.
RangeErrors::RangeErrors() {
    g_rangeErrors = 0;
    g_failures = 0;
    g_rangeHandler = AddVectoredExceptionHandler(1, OnException);
}
RangeErrors::~RangeErrors() { RemoveVectoredExceptionHandler(g_rangeHandler); }
int RangeErrors::Count() const { return g_rangeErrors.load(); }
int RangeErrors::Failures() const { return g_failures.load(); }

}  // namespace testhost

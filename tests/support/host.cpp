#include "tests/support/host.h"

#include <atomic>
#include <sstream>

namespace testhost {

TabLibDll Row(const wchar_t* name, uint64_t handle, uint32_t composant, uint16_t operat) {
    TabLibDll row{};
    std::memcpy(row.Name, name, std::min(wcslen(name), size_t{17}) * sizeof(wchar_t));
    row.Handle = handle;
    row.Composant = composant;
    row.Operat = operat;
    return row;
}

AComposant Component(uint32_t rcomposant, const wchar_t* type, uint16_t rang, uint16_t key) {
    AComposant c{};
    c.RComposant = rcomposant;
    std::memcpy(c.RTypCompo, type, std::min(wcslen(type), size_t{10}) * sizeof(wchar_t));
    c.RangCompo = rang;
    c.RNumCompo = key;
    return c;
}

std::string Describe(const std::vector<Received>& messages) {
    std::ostringstream out;
    for (const auto& m : messages) {
        out << m.Msg << " w=" << m.WParam << " l=" << m.LParam;
        if (!m.Text.empty()) {
            out << " \"";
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
    if (self == nullptr || msg < WM_USER || msg > WM_USER + 76) return DefWindowProcW(hwnd, msg, wp, lp);

    Received r{msg, wp, lp, {}};
    LRESULT result = 0;
    switch (msg) {
        case WM_USER + 1:  // language
            result = self->Language;
            break;
        case WM_USER + 5:  // buffer
            if (self->GiveBuffers) {
                auto block = std::make_unique<std::vector<wchar_t>>(kBufferUnits + kGuardUnits, kGuard);
                result = reinterpret_cast<LRESULT>(block->data());
                self->buffers_.push_back(std::move(block));
            }
            break;
        case WM_USER + 4:  // log line
            if (wp) {
                const auto* text = reinterpret_cast<const wchar_t*>(wp);
                r.Text.assign(text, wcsnlen(text, kBufferUnits + kGuardUnits));
            }
            break;
        case WM_USER + 6:  // done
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
        if (m.Msg == WM_USER + 4) lines.push_back(m.Text);
    return lines;
}

std::vector<std::pair<std::wstring, LPARAM>> HostWindow::LinesWithKinds() const {
    std::vector<std::pair<std::wstring, LPARAM>> lines;
    for (const auto& m : Messages)
        if (m.Msg == WM_USER + 4) lines.emplace_back(m.Text, m.LParam);
    return lines;
}

bool HostWindow::BuffersSound() const {
    if (done_.size() != buffers_.size()) return false;
    for (size_t k = 0; k < buffers_.size(); ++k) {
        if (done_[k] != buffers_[k]->data()) return false;
        for (size_t g = kBufferUnits; g < kBufferUnits + kGuardUnits; ++g)
            if ((*buffers_[k])[g] != kGuard) return false;
    }
    return true;
}

bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    while (!done()) {
        if (GetTickCount64() > end) return false;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
    return true;
}

void PumpFor(DWORD ms) {
    const ULONGLONG end = GetTickCount64() + ms;
    PumpUntil([&] { return GetTickCount64() >= end; }, ms + 1000);
}

namespace {
std::atomic<int> g_rangeErrors{0}, g_failures{0};
PVOID g_rangeHandler = nullptr;

LONG CALLBACK OnException(EXCEPTION_POINTERS* info) {
    switch (info->ExceptionRecord->ExceptionCode) {
        case EXCEPTION_ARRAY_BOUNDS_EXCEEDED: ++g_rangeErrors; return EXCEPTION_CONTINUE_EXECUTION;
        case kFailureException: ++g_failures; return EXCEPTION_CONTINUE_EXECUTION;
        default: return EXCEPTION_CONTINUE_SEARCH;
    }
}
}  // namespace

RangeErrors::RangeErrors() {
    g_rangeErrors = 0;
    g_failures = 0;
    g_rangeHandler = AddVectoredExceptionHandler(1, OnException);
}
RangeErrors::~RangeErrors() { RemoveVectoredExceptionHandler(g_rangeHandler); }
int RangeErrors::Count() const { return g_rangeErrors.load(); }
int RangeErrors::Failures() const { return g_failures.load(); }

namespace {
HHOOK g_boxHook = nullptr;
std::vector<MessageBoxSeen> g_boxes;

// Seen when the box has set up its texts, whether or not it ever becomes active.
LRESULT CALLBACK OnWindowProcDone(int code, WPARAM wp, LPARAM lp) {
    const auto* call = reinterpret_cast<const CWPRETSTRUCT*>(lp);
    if (code == HC_ACTION && call->message == WM_INITDIALOG) {
        HWND box = call->hwnd;
        wchar_t cls[32] = {};
        GetClassNameW(box, cls, 32);
        if (wcscmp(cls, L"#32770") == 0) {
            MessageBoxSeen seen;
            wchar_t text[1024] = {};
            GetDlgItemTextW(box, 0xFFFF, text, 1024);
            seen.Text = text;
            GetWindowTextW(box, text, 1024);
            seen.Caption = text;
            seen.Owner = GetWindow(box, GW_OWNER);
            EnumChildWindows(
                box,
                [](HWND child, LPARAM items) {
                    wchar_t t[256] = {};
                    GetWindowTextW(child, t, 256);
                    reinterpret_cast<std::vector<std::wstring>*>(items)->push_back(t);
                    return TRUE;
                },
                reinterpret_cast<LPARAM>(&seen.Items));
            g_boxes.push_back(seen);
            PostMessageW(box, WM_COMMAND, IDOK, 0);
        }
    }
    return CallNextHookEx(g_boxHook, code, wp, lp);
}
}  // namespace

MessageBoxes::MessageBoxes() {
    g_boxes.clear();
    g_boxHook = SetWindowsHookExW(WH_CALLWNDPROCRET, OnWindowProcDone, nullptr, GetCurrentThreadId());
}
MessageBoxes::~MessageBoxes() { UnhookWindowsHookEx(g_boxHook); }
std::vector<MessageBoxSeen> MessageBoxes::Seen() const { return g_boxes; }

}  // namespace testhost

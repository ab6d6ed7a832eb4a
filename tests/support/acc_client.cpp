/*
 * Runs an accessibility client on a thread of its own, driven by messages from the thread that
 * created it. Main connects to the window's object, hooks its events, signals the constructor and
 * loops over messages; Run posts a task into that loop and the destructor ends it with WM_QUIT.
 * The window's thread answers calls on the object, so the creating thread waits by pumping, not
 * blocking. OnEvent appends to a list under a mutex, which Events, ClearEvents and WaitForEvent
 * share.
 */
#include "tests/support/acc_client.h"

#include <atomic>
#include <sstream>

#include "tests/support/host.h"

namespace testhost {

namespace {

constexpr UINT kRunTask = WM_APP + 1;
// A WinEvent callback gets no context pointer, so this global leads it back to its client; it
// holds one, so one client can listen at a time.
AccClient* g_listener = nullptr;  // the hook callback runs on the client's thread

// Takes ownership of b and frees it; null gives an empty string.
std::wstring Str(BSTR b) {
    std::wstring s = b ? std::wstring(b, SysStringLen(b)) : std::wstring();
    SysFreeString(b);
    return s;
}

std::string Narrow(const std::wstring& w) {
    std::string s;
    for (wchar_t c : w) s += c < 128 ? static_cast<char>(c) : '?';
    return s;
}

}  // namespace

std::vector<AccNode> ReadChildren(IAccessible& object) {
    std::vector<AccNode> nodes;
    long count = 0;
    if (FAILED(object.get_accChildCount(&count))) return nodes;
    // Child ids count from 1, as 0 stands for the object itself; that leaves 0 free for ChildNamed
    // to mean none.
    for (long id = 1; id <= count; ++id) {
        AccNode n;
        n.Id = id;
        VARIANT child;
        child.vt = VT_I4;
        child.lVal = id;
        VARIANT v;
        VariantInit(&v);
        if (SUCCEEDED(object.get_accRole(child, &v)) && v.vt == VT_I4) n.Role = v.lVal;
        VariantInit(&v);
        if (SUCCEEDED(object.get_accState(child, &v)) && v.vt == VT_I4) n.State = v.lVal;
        BSTR b = nullptr;
        if (SUCCEEDED(object.get_accName(child, &b))) n.Name = Str(b);
        b = nullptr;
        if (SUCCEEDED(object.get_accValue(child, &b))) n.Value = Str(b);
        b = nullptr;
        if (SUCCEEDED(object.get_accDescription(child, &b))) n.Description = Str(b);
        b = nullptr;
        if (SUCCEEDED(object.get_accDefaultAction(child, &b))) n.DefaultAction = Str(b);
        long x = 0, y = 0, w = 0, h = 0;
        // accLocation gives a corner and a size: x 10 and w 30 become left 10 and right 40.
        if (SUCCEEDED(object.accLocation(&x, &y, &w, &h, child))) n.Location = RECT{x, y, x + w, y + h};
        nodes.push_back(n);
    }
    return nodes;
}

long ChildNamed(const std::vector<AccNode>& nodes, const std::wstring& name) {
    for (const AccNode& n : nodes)
        if (n.Name == name) return n.Id;
    return 0;
}

std::string Describe(const std::vector<AccNode>& nodes) {
    std::ostringstream out;
    for (const AccNode& n : nodes)
        out << n.Id << ": role " << n.Role << " '" << Narrow(n.Name) << "' value '" << Narrow(n.Value) << "' state 0x"
            << std::hex << n.State << std::dec << "\n";
    return out.str();
}

// ready_ resets manually, so it stays signalled however often the zero-timeout poll looks at it.
AccClient::AccClient(HWND window) : window_(window), ready_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    thread_ = std::thread([this] { Main(); });
    // The connection asks the window's thread, this one: it pumps meanwhile.
    PumpUntil([this] { return WaitForSingleObject(ready_, 0) == WAIT_OBJECT_0; }, 10000);
}

AccClient::~AccClient() {
    if (threadId_) PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
    // Releasing the object calls the window's thread too.
    PumpUntil([this] { return finished_.load(); }, 10000);
    thread_.join();
    CloseHandle(ready_);
}

void AccClient::Main() {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    MSG msg;
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // the thread's queue exists from here on
    threadId_ = GetCurrentThreadId();
    g_listener = this;
    DWORD pid = 0;
    GetWindowThreadProcessId(window_, &pid);
    // Out-of-context events arrive through this thread's message loop. The range from focus to
    // value change also takes in state, name and location changes.
    HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_VALUECHANGE, nullptr, &AccClient::OnEvent,
                                         pid, 0, WINEVENT_OUTOFCONTEXT);
    IAccessible* object = nullptr;
    connected_ = SUCCEEDED(AccessibleObjectFromWindow(window_, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                                      reinterpret_cast<void**>(&object))) &&
                 object != nullptr;
    // Signalled even when connecting failed, so the constructor's wait ends; connected_ is set
    // before it.
    SetEvent(ready_);
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (msg.message == kRunTask) {
            auto* task = reinterpret_cast<std::pair<const std::function<void(IAccessible&)>*, std::atomic<bool>*>*>(msg.lParam);
            // Without an object the task is skipped yet marked done, so Run still returns true;
            // Connected tells the difference.
            if (object) (*task->first)(*object);
            task->second->store(true);
            continue;
        }
        DispatchMessageW(&msg);
    }
    if (object) object->Release();
    if (hook) UnhookWinEvent(hook);
    g_listener = nullptr;
    CoUninitialize();
    // Set last, because the destructor stops pumping on it and goes on to a blocking join.
    finished_ = true;
}

bool AccClient::Run(const std::function<void(IAccessible&)>& task, DWORD timeoutMs) {
    std::atomic<bool> done{false};
    std::pair<const std::function<void(IAccessible&)>*, std::atomic<bool>*> message{&task, &done};
    PostThreadMessageW(threadId_, kRunTask, 0, reinterpret_cast<LPARAM>(&message));
    if (PumpUntil([&] { return done.load(); }, timeoutMs)) return true;
    // The task still refers to this frame: wait for it whatever it takes.
    PumpUntil([&] { return done.load(); }, INFINITE);
    return false;
}

void CALLBACK AccClient::OnEvent(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG object, LONG child, DWORD, DWORD) {
    AccClient* self = g_listener;
    // The hook filters by process, so events of its other windows are dropped here.
    if (!self || hwnd != self->window_) return;
    std::lock_guard<std::mutex> lock(self->mutex_);
    self->events_.push_back(AccEvent{event, object, child});
}

std::vector<AccEvent> AccClient::Events() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
}

void AccClient::ClearEvents() {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.clear();
}

bool AccClient::WaitForEvent(const AccEvent& match, DWORD timeoutMs) {
    // Searches the list kept since the last ClearEvents, so an event that came before this call
    // counts too.
    return PumpUntil([&] {
        for (const AccEvent& e : Events())
            if (e == match) return true;
        return false;
    }, timeoutMs);
}

}  // namespace testhost

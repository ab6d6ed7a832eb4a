// An accessibility client as a screen reader is one: on a thread of its own (in its own
// single-threaded apartment), holding a window's client object, and listening to its events.
#pragma once

#include <windows.h>
#include <oleacc.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testhost {

// One child as a client reads it.
struct AccNode {
    long Id = 0;
    long Role = 0;
    long State = 0;
    std::wstring Name, Value, Description, DefaultAction;
    RECT Location{};
};
// Every child of `object` in its order; `object` is the window's client object.
std::vector<AccNode> ReadChildren(IAccessible& object);
// The id of the first child with this name, or 0.
long ChildNamed(const std::vector<AccNode>& nodes, const std::wstring& name);
// A readable line per child: role, name, value, states; for failure messages.
std::string Describe(const std::vector<AccNode>& nodes);

struct AccEvent {
    DWORD Event;
    long Object;
    long Child;
    bool operator==(const AccEvent&) const = default;
};

class AccClient {
public:
    // Connects to `window` on the client's thread; the creating thread keeps pumping.
    explicit AccClient(HWND window);
    ~AccClient();
    AccClient(const AccClient&) = delete;
    AccClient& operator=(const AccClient&) = delete;

    bool Connected() const { return connected_; }
    // Runs `task` on the client's thread with the client object while this thread pumps its
    // messages (the window's thread answers the calls). False when it did not end in time.
    bool Run(const std::function<void(IAccessible&)>& task, DWORD timeoutMs = 10000);
    // Events from the window so far, in their order.
    std::vector<AccEvent> Events() const;
    void ClearEvents();
    // Pumps this thread until an event matching `match` arrived (or the time is up).
    bool WaitForEvent(const AccEvent& match, DWORD timeoutMs = 5000);

private:
    static void CALLBACK OnEvent(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG object, LONG child, DWORD, DWORD);
    void Main();
    HWND window_;
    DWORD threadId_ = 0;
    std::thread thread_;
    std::atomic<bool> finished_{false};
    HANDLE ready_;
    bool connected_ = false;
    mutable std::mutex mutex_;
    std::vector<AccEvent> events_;
};

}  // namespace testhost

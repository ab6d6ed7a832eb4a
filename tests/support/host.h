// The test host: a real host main window that answers and records the library's messages, and
// what a host test observes (range errors raised to the caller); with it the host kit's arrays,
// records, pump and message-box catcher.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "boundary/host_messages.h"
#include "boundary/host_records.h"
#include "hostkit/host_array.h"
#include "hostkit/message_boxes.h"
#include "hostkit/pump.h"
#include "hostkit/records.h"

namespace testhost {

using namespace varnodelt;
using namespace hostkit;

// One message as the host's window received it.
struct Received {
    UINT Msg;
    WPARAM WParam;
    LPARAM LParam;
    std::wstring Text;  // WM_HOST_LOG: the line in the buffer
    bool operator==(const Received&) const = default;
};
std::string Describe(const std::vector<Received>& messages);

// The host's main window, on the creating thread. It records every message from 1024 to 1100.
class HostWindow {
public:
    HostWindow();
    ~HostWindow();
    HWND Handle() const { return hwnd_; }

    LRESULT Language = 9;        // answer to WM_HOST_LANG
    bool GiveBuffers = true;     // false: WM_HOST_BUFFER answers 0
    std::vector<Received> Messages;
    std::function<void(const Received&)> OnMessage;  // after recording

    // The lines of WM_HOST_LOG, with their kinds.
    std::vector<std::wstring> Lines() const;
    std::vector<std::pair<std::wstring, LPARAM>> LinesWithKinds() const;
    // Every buffer handed out was given back with WM_HOST_DONE and none was written past its end.
    bool BuffersSound() const;

private:
    static LRESULT CALLBACK Proc(HWND, UINT, WPARAM, LPARAM);
    HWND hwnd_ = nullptr;
    std::vector<std::unique_ptr<std::vector<wchar_t>>> buffers_;
    std::vector<wchar_t*> done_;
};

// Waits as a host's thread class waits for its thread (Pascal's TThread.WaitFor): until `done`
// holds or `ms` pass, handling every message sent to this thread meanwhile, none posted.
bool WaitLettingSentIn(const std::function<bool()>& done, DWORD ms);

// Threads of this process now, the library's own among them.
int ThreadsOfThisProcess();

// Counts EXCEPTION_ARRAY_BOUNDS_EXCEEDED raised on this thread and lets execution go on after
// the raise, as a host's run time that reports a range-check error would.
class RangeErrors {
public:
    RangeErrors();
    ~RangeErrors();
    int Count() const;
    // The library's other failures (kFailureException), continued the same way.
    int Failures() const;
};

}  // namespace testhost

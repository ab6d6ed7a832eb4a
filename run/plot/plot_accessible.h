// The plot window's one Active Accessibility object: a chart named by the window's caption,
// described by its traces and span, whose value is the cursor's line. Every method runs on the
// window's thread (COM brings the calls of other threads and processes there).
#pragma once

#include <windows.h>

#include <oleacc.h>

#include <string>

namespace varnodelt {

// What the object reads of its window.
class TChartSource {
public:
    virtual HWND ChartWindow() const = 0;  // nullptr once the window is gone
    virtual std::wstring ChartDescription() const = 0;
    virtual std::wstring ChartValue() const = 0;

protected:
    ~TChartSource() = default;
};

class TChartAccessible : public IAccessible {
public:
    // A new object with one reference, the caller's; it holds the module while a client keeps it.
    static TChartAccessible* Create(const TChartSource& chart);
    // The window is gone: every later call answers RPC_E_DISCONNECTED.
    virtual void Disconnect() = 0;

protected:
    ~TChartAccessible() = default;  // Release deletes it
};

}  // namespace varnodelt

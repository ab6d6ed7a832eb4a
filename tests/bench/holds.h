// The longest hold of the maths mutex by the library, as a simulation thread sees it: the thread
// takes the mutex again and again, timing each wait, while the panel does one thing. Its floor,
// in the same moments: a second thread doing the same with a mutex that nobody else takes (under
// Wine every wait is a request to the server, which a large request of the panel's delays).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace bench {

struct HoldFigure {
    std::string action;
    int waits = 0;             // waits timed
    double longestUs = 0;      // the longest of them
    double floorUs = 0;        // the longest wait for the mutex nobody else takes
    double actionMs = 0;       // how long the action took
    bool measured = true;      // false: the product does not do this yet
};

// What the panel does while the simulation thread times its waits. `panel` is open, stopped,
// on this thread; `mutex` is the maths library's; `onOff` the button's client point.
class HoldBench {
public:
    HoldBench(HWND panel, HANDLE mutex, POINT onOff) : panel_(panel), mutex_(mutex), onOff_(onOff) {}

    // Every action in turn, nothing done first.
    std::vector<HoldFigure> MeasureAll();

private:
    HoldFigure Sample(const std::string& action, void (HoldBench::*act)());
    void Nothing();
    void RefreshPasses();
    void CopyTable();
    void AccessibilityWalk();
    void DialTurns();
    void RecordedPasses();
    HWND panel_;
    HANDLE mutex_;
    POINT onOff_;
};

// The figures as a table, with their ratios to the floor and to the 1 ms limit.
void PrintHolds(int components, const std::vector<HoldFigure>& figures);

}  // namespace bench

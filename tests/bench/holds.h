// The longest hold of the maths mutex by the library, as a simulation thread sees it: the thread
// takes the mutex again and again, timing each wait, while the panel does one thing. Its floor,
// in the same moments: a second thread doing the same with a mutex that nobody else takes (under
// Wine every wait is a request to the server, which a large request of the panel's delays). Beside
// them, the library's own longest hold, timed inside its thread (hold_watch.h).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace bench {

// One action, repeated; each figure is over the repeats (the median of each repeat's longest).
struct HoldFigure {
    std::string action;
    int waits = 0;             // waits timed, all repeats
    double longestUs = 0;      // median over repeats of the longest wait
    double longestMaxUs = 0;   // the longest wait of all
    double floorUs = 0;        // median over repeats of the longest wait for the mutex nobody else takes
    double floorMaxUs = 0;
    double heldMaxUs = -1;     // the library's longest hold, timed in its own thread (-1: not timed)
    long long holds = 0;       // how many holds the library made, all repeats
    double actionMs = 0;       // how long the action took, median
};

// What the panel does while the simulation thread times its waits. `panel` is open, stopped,
// on this thread; `mutex` is the maths library's; `onOff` the button's client point.
class HoldBench {
public:
    HoldBench(HWND panel, HANDLE mutex, POINT onOff) : panel_(panel), mutex_(mutex), onOff_(onOff) {}

    // Every action in turn, nothing done first.
    std::vector<HoldFigure> MeasureAll();

private:
    struct Once {
        int waits = 0;
        double longestUs = 0, floorUs = 0, actionMs = 0;
    };
    Once Sample(void (HoldBench::*act)());
    HoldFigure Repeat(const std::string& action, void (HoldBench::*act)());
    void Nothing();
    void RefreshPasses();
    void CopyTable();
    void AccessibilityWalk();
    void DialTurns();
    void RecordedPasses();
    HWND panel_;
    HANDLE mutex_;
    POINT onOff_;
    class HoldWatch* watch_ = nullptr;
};

// The figures as a table, with their ratios to the floor and to the 1 ms limit.
void PrintHolds(int components, const std::vector<HoldFigure>& figures);

}  // namespace bench

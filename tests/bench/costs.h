// The rows of what the screen costs (tests/bench/costs.cpp): each product figure beside its floor,
// measured in the same run.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tests/bench/bench_support.h"

namespace bench {

struct OpenFigures {
    // ZOzavoza + CreatePlugin + DoClick + the first UpdateWindow; the floor: a window, one
    // TypeCompoVisual per component into the description it must keep, one page blitted.
    Spread Open, Floor;
    // The floor's window with the scroll bar that the panel shows beyond a screenful.
    Spread FloorWithBar;
};
OpenFigures MeasureOpen(int components);
// The process's committed private memory after one opening, per component: run in a process of
// its own, so that no earlier opening's heap serves it. afterFirst: once a panel of 12 components
// was opened and closed there, so that what the library's first calls cost a process is paid.
double MeasureOpenBytes(int components, bool afterFirst);

struct WorkFigures {
    Spread TypeAhead, TypeAheadFloor;  // a key that matches no name; the floor: a loop over prebuilt names
    Spread TypeAheadPainted;           // the same key, and the paint of the search's tip that follows it
    Spread TypeAheadFloorTip;          // the same loop, and the search's text given to the system's tip on show
    Spread Copy, CopyFloor;            // Ctrl+C; the floor: a plain loop building the same text, and the clipboard
    size_t CopyLength = 0;
    bool CopySame = false;             // the floor built the very text the panel copied
    Spread Expose, ExposeFloor;        // the floor: invalidate + WM_PAINT + one blit of a kept page
    Spread Scroll, ScrollFloor;        // the floor: SetScrollInfo + ScrollWindowEx + painting the new strip
};
WorkFigures MeasureWork(int components);
// Opens at each size and works at the largest; prints the table and writes the plot.
void ReportCosts(const std::vector<int>& sizes, const std::wstring& plotFile);
// The mended floor of a full repaint: invalidate + WM_PAINT + one blit of a kept page, per expose.
double ExposeFloorUs(int n);

}  // namespace bench

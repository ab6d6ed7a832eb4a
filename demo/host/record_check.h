// The demo's recording read back: the file the panel wrote during the run, read with the strict
// CSV reader and compared with what the simulation's journal says the records held.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "demo/host/simulation.h"
#include "demo/host/visuals.h"

namespace demohost {

struct RecordCheck {
    std::wstring what;
    bool ok;
    std::wstring detail;
};

struct RecordExpectation {
    std::vector<std::string> names;  // each component's name as the panel names it, UTF-8
    std::vector<Visual> visuals;
    const std::vector<PassRecord>* journal;
    // The run's start as the panel took it lies between these (QueryPerformanceCounter).
    LONGLONG startedAfter, startedBefore;
    // One refresh pass: how far from a row's time its values may be, or further where the row
    // before or after it came later than that.
    double windowSeconds;
};

// The checks on the file's bytes, in the order the demo lists them.
std::vector<RecordCheck> CheckRecord(const std::string& bytes, const RecordExpectation& expected);

}  // namespace demohost

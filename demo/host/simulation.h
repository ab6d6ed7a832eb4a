// The demo's simulation: a thread that, every 10 ms and holding the maths library's mutex, turns
// the values the panel sends (TypeEnvCtrl) into the values it shows (TypeRecCtrl).
//   switch k -> LED k (an LED without its switch blinks);
//   first linear dial -> first level bar (percent of its range) and first digit (integer part, 0-9);
//   first other dial -> second level bar (percent of its positions);
//   a counter -> the next digit, its decimal point blinking;
//   the tank bars sweep 0..100 and back, passing their low threshold.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "demo/host/visuals.h"

namespace demohost {

// Seven-segment codes of the digits 0-9; the bit of value 8 is the decimal point.
extern const uint64_t kSegmentCodes[10];
// The code as the Double field carries it: its bits, not its value.
double SegmentField(uint64_t code);
uint64_t SegmentCode(double field);

// A tank bar's level t ms into a run: starts at 50, falls first, period 4 s.
double TankLevel(uint64_t ms);

// What the components' records held at the end of one pass, still under the mutex: the values
// the pass wrote and those the panel had sent, one of each per component.
struct PassRecord {
    LONGLONG at;  // QueryPerformanceCounter
    std::vector<double> received, sent;
};

class Simulation {
public:
    ~Simulation() { Stop(); }

    void Start(HANDLE mutex, varnodelt::AComposant** components, const std::vector<Visual>& visuals);
    // Waits for the thread's end.
    void Stop();
    bool Running() const { return thread_.joinable(); }

    // Seen since the last start.
    int Passes() const { return passes_; }
    bool PointSeenLit() const { return pointLit_; }
    bool PointSeenDark() const { return pointDark_; }
    bool TankSeenLow() const { return tankLow_; }
    bool TankLowNow() const { return tankLowNow_; }
    // Every pass of the run, kept while `on`; read once the simulation has stopped.
    void KeepJournal(bool on) { keepJournal_ = on; }
    const std::vector<PassRecord>& Journal() const { return journal_; }

private:
    void Run();
    void Pass(uint64_t ms);
    void Remember();

    HANDLE mutex_ = nullptr;
    varnodelt::AComposant** components_ = nullptr;
    std::vector<Visual> visuals_;
    Roles roles_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<int> passes_{0};
    std::atomic<bool> pointLit_{false}, pointDark_{false}, tankLow_{false}, tankLowNow_{false};
    std::atomic<bool> keepJournal_{false};
    std::vector<PassRecord> journal_;
};

}  // namespace demohost

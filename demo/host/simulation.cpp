/*
 * Plays the simulated process behind the panel on a thread of its own. About every 10 ms it takes
 * the host's mutex, reads what switches and dials send in TypeEnvCtrl and writes what LEDs, bars
 * and digits receive in TypeRecCtrl. Outputs depend only on the elapsed time and the fields as
 * they stand, not on earlier passes. Start resets the records before the thread exists, and Stop
 * joins it.
 */
#include "demo/host/simulation.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace demohost {

using namespace varnodelt;

const uint64_t kSegmentCodes[10] = {0xB7, 0x06, 0x75, 0x57, 0xC6, 0xD5, 0xF4, 0x07, 0xF7, 0xC7};
// None of the ten codes above has this bit, so it can be added to a digit without changing the
// rest.
constexpr uint64_t kPointBit = 8;

// The field carries the code's bits, not its numeric value; a plain conversion to double would
// store a different pattern.
double SegmentField(uint64_t code) { return std::bit_cast<double>(code); }
uint64_t SegmentCode(double field) { return std::bit_cast<uint64_t>(field); }

double TankLevel(uint64_t ms) {
    constexpr double kPeriodMs = 4000;
    constexpr double kPi = 3.14159265358979323846;
    // Starts at 50, falls to 0 at 1000 ms, passes 50 again at 2000 and peaks at 100 at 3000.
    return 50 - 50 * std::sin(2 * kPi * static_cast<double>(ms % 4000) / kPeriodMs);
}

void Simulation::Start(HANDLE mutex, AComposant** components, const std::vector<Visual>& visuals) {
    // A running thread must be joined first: assigning to a joinable std::thread ends the program,
    // and the old thread still reads these fields.
    Stop();
    mutex_ = mutex;
    components_ = components;
    visuals_ = visuals;
    roles_ = FindRoles(visuals_);
    passes_ = 0;
    pointLit_ = pointDark_ = tankLow_ = tankLowNow_ = false;
    journal_.clear();
    stop_ = false;
    thread_ = std::thread([this] { Run(); });
}

void Simulation::Stop() {
    if (!thread_.joinable()) return;
    stop_ = true;
    // The thread may be waiting for the mutex without a time limit, so a caller that holds it
    // would wait here forever.
    thread_.join();
}

void Simulation::Run() {
    const ULONGLONG start = GetTickCount64();
    while (!stop_) {
        const DWORD r = WaitForSingleObject(mutex_, INFINITE);
        // An abandoned mutex is owned by the waiter just the same, so it has to be released as
        // well.
        if (r == WAIT_OBJECT_0 || r == WAIT_ABANDONED) {
            Pass(GetTickCount64() - start);
            // Still under the mutex, so the record holds the values this pass worked with.
            if (keepJournal_) Remember();
            ReleaseMutex(mutex_);
        }
        ++passes_;
        Sleep(10);
    }
}

void Simulation::Remember() {
    // A run of hours would be kept whole otherwise: the script's runs last seconds.
    constexpr size_t kMostPasses = 100000;
    // Once full, the journal keeps its earliest passes and drops new ones.
    if (journal_.size() >= kMostPasses) return;
    const AComposant* c = *components_;
    PassRecord pass{0, std::vector<double>(visuals_.size()), std::vector<double>(visuals_.size())};
    for (size_t k = 0; k < visuals_.size(); ++k) {
        pass.received[k] = c[k].TypeRecCtrl;
        pass.sent[k] = c[k].TypeEnvCtrl;
    }
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    pass.at = now.QuadPart;
    journal_.push_back(std::move(pass));
}

void Simulation::Pass(uint64_t ms) {
    AComposant* c = *components_;  // the host's variable, read afresh
    const auto percent = [](double v, double lo, double hi) { return std::clamp((v - lo) / (hi - lo) * 100, 0.0, 100.0); };
    const uint64_t count = ms / 800;
    // Each count lasts 800 ms, the point dark for the first half and lit for the second: at 1200
    // ms the count is 1 with its point lit.
    const bool blink = (ms / 400) % 2 == 1;

    for (size_t k = 0; k < roles_.leds.size(); ++k) {
        const bool on = k < roles_.switches.size() ? c[roles_.switches[k]].TypeEnvCtrl != 0 : !blink;
        c[roles_.leds[k]].TypeRecCtrl = on ? 1.0 : 0.0;
    }

    size_t digit = 0;
    if (!roles_.linearDials.empty()) {
        const size_t dial = roles_.linearDials[0];
        const TTypeCompoDonVisual& d = visuals_[dial].d;
        const double v = c[dial].TypeEnvCtrl;
        if (!roles_.levelBars.empty()) c[roles_.levelBars[0]].TypeRecCtrl = percent(v, d.Min, d.Max);
        if (!roles_.digits.empty()) {
            // Keeps the index inside the table: 12.7 shows 9 and -3 shows 0.
            const int units = static_cast<int>(std::clamp(std::floor(v), 0.0, 9.0));
            c[roles_.digits[digit++]].TypeRecCtrl = SegmentField(kSegmentCodes[units]);
        }
    }
    if (!roles_.otherDials.empty() && roles_.levelBars.size() > 1) {
        const size_t dial = roles_.otherDials[0];
        const TTypeCompoDonVisual& d = visuals_[dial].d;
        const double v = c[dial].TypeEnvCtrl;
        // A logarithmic dial's position, from its value: 10^(P x Max / 100) x Ecart.
        const double position = d.LogOnOff && d.Ecart > 0 && v > 0 ? std::log10(v / d.Ecart) * 100 / d.Max
                                                                   : percent(v, d.Min, d.Max);
        // With Ecart 1 and Max 2, a value of 10 gives log10(10) x 100 / 2 = 50 %.
        c[roles_.levelBars[1]].TypeRecCtrl = std::clamp(position, 0.0, 100.0);
    }
    // The counter takes the next free digit, which is the first one when no linear dial has used
    // it.
    if (digit < roles_.digits.size()) {
        c[roles_.digits[digit]].TypeRecCtrl = SegmentField(kSegmentCodes[count % 10] | (blink ? kPointBit : 0));
        (blink ? pointLit_ : pointDark_) = true;
    }

    bool low = false;
    for (size_t tank : roles_.tankBars) {
        const double level = TankLevel(ms);
        c[tank].TypeRecCtrl = level;
        // The panel shows the error state at or below the threshold.
        const double threshold = visuals_[tank].d.Min;
        // A threshold that rounds to 0 never counts as low, even when the level touches 0.
        if (std::nearbyint(threshold) >= 1 && level <= threshold) low = true;
    }
    tankLowNow_ = low;
    // Stays set until the next Start, while tankLowNow_ follows each pass.
    if (low) tankLow_ = true;
}

}  // namespace demohost

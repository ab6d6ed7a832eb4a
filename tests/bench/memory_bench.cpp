// What remembering and recording cost, measured on this machine without the panel: the recorder
// over a value source of its own behind a real mutex that a simulation thread also takes, and the
// history over scripted passes. Prints one table (Markdown). A benchmark: it asserts nothing.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "run/history/history.h"
#include "run/recording/recorder.h"

using namespace varnodelt;
using Clock = std::chrono::steady_clock;

namespace {

double Us(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }
double Median(std::vector<double> v) {
    if (v.empty()) return NAN;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
double Max(const std::vector<double>& v) { return v.empty() ? NAN : *std::max_element(v.begin(), v.end()); }

// Committed private memory of the process (Wine leaves the usual counter at zero).
long long PrivateBytes() {
    long long total = 0;
    MEMORY_BASIC_INFORMATION m;
    for (char* p = nullptr; VirtualQuery(p, &m, sizeof m) == sizeof m; p = static_cast<char*>(m.BaseAddress) + m.RegionSize) {
        if (m.State == MEM_COMMIT && m.Type == MEM_PRIVATE) total += static_cast<long long>(m.RegionSize);
        if (reinterpret_cast<uintptr_t>(p) > (uintptr_t{1} << 47)) break;
    }
    return total;
}

// A component's value as a host writes it, by kind: LED, digit (its segment code's bits), bar,
// check box, dial, again and again.
double HostValue(size_t k, int pass) {
    switch (k % 5) {
        case 0: return (pass + k) % 2;
        case 1: return std::bit_cast<double>(uint64_t{0xB7 + 8 * ((pass + k) % 2)});
        case 2: return ((pass * 7 + k) % 1000) / 10.0;
        case 3: return (k / 5) % 2;
        default: return 4700.0 * (1 + (k % 97) / 97.0);
    }
}

// The host's side: values behind a mutex, written by a simulation thread that times its waits.
class THostValues final : public IRecordSource {
public:
    explicit THostValues(size_t n) : values_(n) { Write(0); }
    ~THostValues() { CloseHandle(mutex_); }
    bool Lock() override { return WaitForSingleObject(mutex_, INFINITE) == WAIT_OBJECT_0; }
    void Unlock() override { ReleaseMutex(mutex_); }
    bool Read(size_t k, double& v) override {
        v = values_[k];
        return true;
    }
    void Write(int pass) {
        for (size_t k = 0; k < values_.size(); ++k) values_[k] = HostValue(k, pass);
    }
    // Until `stop`: takes the lock, writes a few values, lets go, computes 50 us. Its waits, in us.
    std::vector<double> Simulate(const std::atomic<bool>& stop) {
        std::vector<double> waits;
        waits.reserve(1 << 20);
        for (size_t i = 0; !stop; ++i) {
            const auto t0 = Clock::now();
            WaitForSingleObject(mutex_, INFINITE);
            waits.push_back(Us(Clock::now() - t0));
            for (size_t j = 0; j < 16 && !values_.empty(); ++j) values_[(i * 16 + j) % values_.size()] += 0.0;
            ReleaseMutex(mutex_);
            const auto c0 = Clock::now();
            while (Us(Clock::now() - c0) < 50) {
            }
        }
        return waits;
    }

private:
    std::vector<double> values_;
    HANDLE mutex_ = CreateMutexW(nullptr, FALSE, nullptr);
};

// The minimal CSV text of a row: the shortest text of each number, commas and CRLF.
size_t PlainRowText(double seconds, size_t n, int pass, size_t* digitsOnly) {
    char b[40];
    size_t digits = static_cast<size_t>(std::to_chars(b, b + sizeof b, seconds).ptr - b);
    for (size_t k = 0; k < n; ++k) digits += static_cast<size_t>(std::to_chars(b, b + sizeof b, HostValue(k, pass)).ptr - b);
    *digitsOnly = digits;
    return digits + n + 2;
}

struct TWaits {
    double max, p999;
};
TWaits Summary(std::vector<double> w) {
    if (w.empty()) return {NAN, NAN};
    std::sort(w.begin(), w.end());
    return {w.back(), w[std::min(w.size() - 1, w.size() * 999 / 1000)]};
}

struct TRecordFigures {
    double passMedianUs, passMaxUs, holdsPerPass, longestHoldUs;
    TWaits simulation, floor;
    double bytesPerRow, plainPerRow, digitsPerRow;
    uint64_t rows, skipped;
};

TWaits FloorWaits(THostValues& host, int ms) {
    std::atomic<bool> stop{false};
    std::vector<double> waits;
    std::thread sim([&] { waits = host.Simulate(stop); });
    Sleep(ms);
    stop = true;
    sim.join();
    return Summary(std::move(waits));
}

TRecordFigures MeasureRecording(size_t n, int passes) {
    TRecordFigures f{};
    THostValues host(n);
    f.floor = FloorWaits(host, passes * 20);
    std::vector<std::string> names;
    for (size_t k = 0; k < n; ++k) names.push_back(std::string(1, 'C').append(std::to_string(k + 1)));
    const std::wstring file = L"record-" + std::to_wstring(n) + L".csv";
    size_t header = 6 + 3 + 2;
    for (const auto& s : names) header += s.size() + 1;

    TRecorder recorder(host, nullptr);
    recorder.Start(file, names);
    // Rows of known values for the bytes per row: the host writes between passes only, and the
    // floor counts the rows that were cut (a pass that finds the writer behind cuts none).
    double plain = 0, digits = 0;
    for (int p = 0; p < passes; ++p) {
        host.Write(p);
        const uint64_t cut = recorder.Stats().Rows;
        recorder.Pass(p * 0.02);
        if (recorder.Stats().Rows == cut) continue;
        size_t d = 0;
        plain += PlainRowText(p * 0.02, n, p, &d);
        digits += d;
    }
    recorder.Stop();
    const uint64_t rows = recorder.RowsWritten();
    f.bytesPerRow = static_cast<double>(recorder.BytesWritten() - header) / rows;
    f.plainPerRow = plain / rows;
    f.digitsPerRow = digits / rows;

    // Now with the simulation writing all along, and a pass every 20 ms as the refresh thread makes.
    std::atomic<bool> stop{false};
    std::vector<double> waits;
    recorder.Start(file, names);
    std::thread sim([&] { waits = host.Simulate(stop); });
    std::vector<double> passUs;
    for (int p = 0; p < passes; ++p) {
        Sleep(20);
        const auto t0 = Clock::now();
        recorder.Pass(p * 0.02);
        passUs.push_back(Us(Clock::now() - t0));
    }
    stop = true;
    sim.join();
    recorder.Stop();
    f.passMedianUs = Median(passUs);
    f.passMaxUs = Max(passUs);
    f.holdsPerPass = static_cast<double>(recorder.Stats().Holds) / passes;
    f.longestHoldUs = std::chrono::duration<double, std::micro>(recorder.Stats().LongestHold).count();
    f.simulation = Summary(std::move(waits));
    f.rows = recorder.RowsWritten();
    f.skipped = recorder.Stats().RowsSkipped;
    DeleteFileW(file.c_str());
    return f;
}

struct THistoryFigures {
    double ringPerControl, perControl, privatePerControl;
    std::vector<size_t> bytesAfterRun;
    std::vector<long long> privateAfterRun;
    size_t scrollRingPeak, scrollPeak, scrollSettledRings, scrollSettled;
};

// Passes every `periodMs` for `seconds`, reading the controls [first, first + count).
void Passes(THistory& h, double& now, double seconds, double periodMs, uint32_t first, uint32_t count) {
    for (const double end = now + seconds; now < end;) {
        now += periodMs / 1000;
        h.BeginPass(now);
        for (uint32_t c = first; c < first + count; ++c) h.Record(c, now * c);
    }
}

THistoryFigures MeasureHistory(uint32_t inView) {
    THistoryFigures f{};
    THistory h;
    for (int run = 0; run < 5; ++run) {
        const long long before = PrivateBytes();
        h.Start();
        double now = 0;
        Passes(h, now, 70, 20, 0, inView);
        f.bytesAfterRun.push_back(h.Bytes());
        f.privateAfterRun.push_back(PrivateBytes());
        if (run == 0) {
            f.ringPerControl = static_cast<double>(h.RingBytes()) / inView;
            f.perControl = static_cast<double>(h.Bytes()) / inView;
            f.privatePerControl = static_cast<double>(PrivateBytes() - before) / inView;
        }
    }
    // Scrolling through 65,535 controls, `inView` at a time, a line every pass, then resting.
    h.Start();
    double now = 0;
    for (uint32_t top = 0; top + inView <= 65535; top += 1) {
        Passes(h, now, 0.02, 20, top, inView);
        f.scrollRingPeak = std::max(f.scrollRingPeak, h.RingBytes());
        f.scrollPeak = std::max(f.scrollPeak, h.Bytes());
    }
    Passes(h, now, 61, 20, 65535 - inView, inView);
    f.scrollSettledRings = h.RingBytes();
    f.scrollSettled = h.Bytes();
    return f;
}

}  // namespace

int main() {
    std::printf("Recording (no panel: a value source of mixed kinds behind a real mutex; a simulation thread "
                "takes it, writes, lets go and computes 50 us, timing each wait)\n\n");
    std::printf("| components | passes | recorder's pass (median / max) | holds per pass | longest hold (recorder) | "
                "simulation's wait, longest / 99.9 %% | its floor, no recording | bytes per row | minimal CSV text | ratio | "
                "value digits alone | rows written / skipped |\n");
    std::printf("|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
    const struct {
        size_t n;
        int passes;
    } sizes[] = {{1000, 250}, {65535, 100}};
    for (const auto& s : sizes) {
        std::fprintf(stderr, "recording %zu components\n", s.n);
        const TRecordFigures f = MeasureRecording(s.n, s.passes);
        std::printf("| %zu | %d | %.2f / %.2f ms | %.1f | %.0f us | %.0f / %.0f us | %.0f / %.0f us | %.0f B | %.0f B | %.3f x | %.0f B (%.2f x) | %llu / %llu |\n",
                    s.n, s.passes, f.passMedianUs / 1000, f.passMaxUs / 1000, f.holdsPerPass, f.longestHoldUs,
                    f.simulation.max, f.simulation.p999, f.floor.max, f.floor.p999, f.bytesPerRow, f.plainPerRow, f.bytesPerRow / f.plainPerRow,
                    f.digitsPerRow, f.bytesPerRow / f.digitsPerRow, static_cast<unsigned long long>(f.rows),
                    static_cast<unsigned long long>(f.skipped));
    }
    const uint32_t inView = 11;
    std::fprintf(stderr, "history\n");
    const THistoryFigures h = MeasureHistory(inView);
    const double bound = 60.0 * 50 * 16;
    std::printf("\nHistory, %u controls in view for 70 s of passes at 20 ms: rings %.0f bytes per control (%.3f x "
                "60 s x 50 passes x 16 B = %.0f), %.0f with its extremes and index, %.0f of private memory\n",
                inView, h.ringPerControl, h.ringPerControl / bound, bound, h.perControl, h.privatePerControl);
    std::printf("Five runs alike: bytes held after each");
    for (size_t b : h.bytesAfterRun) std::printf(" %zu", b);
    std::printf("; private memory after the last minus after the first: %lld bytes\n",
                h.privateAfterRun.back() - h.privateAfterRun.front());
    std::printf("Scrolling a line a pass through 65,535 controls, %u in view: rings at most %zu bytes (%.2f x the bound "
                "per control in view), %zu with the extremes of every control seen; after 61 s at rest: rings %zu, "
                "in all %zu\n",
                inView, h.scrollRingPeak, h.scrollRingPeak / (bound * inView), h.scrollPeak, h.scrollSettledRings,
                h.scrollSettled);
    return 0;
}

// The report of what the screen costs: the rows opened at each size (memory in a process of its
// own), the work at the largest, one table and a plot of open time and memory against components.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "hostkit/picture.h"
#include "tests/bench/costs.h"

namespace bench {

namespace {

// Open time and memory against components, each beside its floor.
struct OpenRow {
    // How many components the panel was opened with; the plot's place on the log axis comes from
    // it.
    int n;
    // Times in microseconds; the table and the plot divide them by 1000 for milliseconds.
    OpenFigures open;
    double bytes;     // the median of the processes that measured it
    // The first spread is from processes that open only this panel, the second from processes that
    // opened and closed a small one before it.
    Spread bytesSpread, afterFirstSpread;
};

// Draws two panels side by side with one set of lambdas: panel 0 is time, panel 1 is memory. The
// scales are fixed before drawing starts, so that product and floor share one vertical axis in
// each panel.
void PlotOpen(const std::vector<OpenRow>& rows, double floorBytes, const std::wstring& file) {
    // PW, the width of one panel, comes to (720 - 140 - 80) / 2 = 250 pixels.
    constexpr int W = 720, H = 400, L = 70, T = 56, B = 50, Gap = 80, PW = (W - 2 * L - Gap) / 2;
    // The starting tops keep both scales above zero, since Y divides by them, and leave room for
    // twice the memory floor, which is the table's target, even when every row is lower.
    double topMs = 1, topBytes = floorBytes * 2.2;
    for (const OpenRow& r : rows) {
        topMs = std::max({topMs, r.open.Open.Median / 1000, r.open.Floor.Median / 1000});
        // A row counts for at most 8 floors here, so that one very large figure doesn't flatten
        // the others; Y then draws it at the top edge.
        topBytes = std::max(topBytes, std::min(r.bytes, floorBytes * 8));
    }
    // Leaves 15 % of headroom above the highest figure that set the scale.
    topMs *= 1.15;
    topBytes *= 1.15;
    // The horizontal axis runs over four decades, from 10 to 100,000 components; X doesn't clamp,
    // so a size outside them would land outside the panel.
    const double x0 = std::log10(10.0), x1 = std::log10(100000.0);
    // Maps a count to a pixel by its logarithm: 1000 is (3 - 1) / (5 - 1) = half of the width, so
    // 70 + 125 = 195 in panel 0, and 365 pixels further right, at 560, in panel 1.
    auto X = [&](int panel, double n) {
        return L + panel * (PW + Gap + L / 2) + static_cast<int>((std::log10(n) - x0) / (x1 - x0) * PW);
    };
    // Pixels grow downwards, so the value is subtracted from the base line: 0 gives 350, half of
    // the top gives 350 - 147 = 203, and the top or more gives 56.
    auto Y = [&](double v, double top) { return H - B - static_cast<int>(std::min(v, top) / top * (H - T - B)); };
    hostkit::TPicture pic = bench::RenderPlot(W, H, [&](HDC dc) {
        auto text = [&](int x, int y, const std::wstring& s) { TextOutW(dc, x, y, s.c_str(), static_cast<int>(s.size())); };
        text(L, 4, L"Opening a panel against components (mixed kinds), under Wine: medians of repeats");
        text(L, 18, L"floor: a window, one TypeCompoVisual per component, one page; the description each keeps");
        const wchar_t* titles[2] = {L"open (ms)", L"committed bytes per component"};
        const double tops[2] = {topMs, topBytes};
        for (int panel = 0; panel < 2; ++panel) {
            // Set again for each panel, as the series loop leaves the pen red and the second
            // panel's axes would take that colour.
            SetDCPenColor(dc, RGB(0, 0, 0));
            SetTextColor(dc, RGB(0, 0, 0));
            MoveToEx(dc, X(panel, 10), T, nullptr);
            LineTo(dc, X(panel, 10), H - B);
            LineTo(dc, X(panel, 100000), H - B);
            text(X(panel, 10), T - 14, titles[panel]);
            // One tick for each decade, 1e1 to 1e5, about 62 pixels apart.
            for (int e = 1; e <= 5; ++e) {
                const int x = X(panel, std::pow(10.0, e));
                MoveToEx(dc, x, H - B, nullptr);
                LineTo(dc, x, H - B + 5);
                text(x - 12, H - B + 8, L"1e" + std::to_wstring(e));
            }
            // Five ticks at quarters of the scale's top, headroom included: a top of 200 is marked
            // 0, 50, 100, 150 and 200.
            for (int i = 0; i <= 4; ++i) {
                const double v = tops[panel] * i / 4;
                MoveToEx(dc, X(panel, 10) - 5, Y(v, tops[panel]), nullptr);
                LineTo(dc, X(panel, 10), Y(v, tops[panel]));
                wchar_t b[32];
                swprintf(b, 32, L"%.0f", v);
                text(X(panel, 10) - 40, Y(v, tops[panel]) - 7, b);
            }
            text(X(panel, 300), H - 20, L"components (log)");
            // The floor grey, the product red.
            for (int series = 0; series < 2; ++series) {
                SetDCPenColor(dc, series == 0 ? RGB(0x80, 0x80, 0x80) : RGB(0xC0, 0, 0));
                bool first = true;
                for (const OpenRow& r : rows) {
                    // The memory floor doesn't depend on the row, so in panel 1 the grey series is
                    // a level line.
                    const double v = panel == 0 ? (series == 0 ? r.open.Floor.Median : r.open.Open.Median) / 1000
                                                : (series == 0 ? floorBytes : r.bytes);
                    const int x = X(panel, r.n), y = Y(v, tops[panel]);
                    // The first point only moves the pen; otherwise a line would run in from
                    // wherever the last drawing ended.
                    if (first)
                        MoveToEx(dc, x, y, nullptr);
                    else
                        LineTo(dc, x, y);
                    first = false;
                    Ellipse(dc, x - 3, y - 3, x + 4, y + 4);
                    MoveToEx(dc, x, y, nullptr);
                }
            }
        }
        // The legend stands in the time panel alone and repeats the colours of the two series.
        SetTextColor(dc, RGB(0xC0, 0, 0));
        text(L + 10, T + 4, L"product, through the DLL");
        SetTextColor(dc, RGB(0x80, 0x80, 0x80));
        text(L + 10, T + 18, L"floor");
    });
    if (!pic.SaveToPng(file)) std::fprintf(stderr, "the open plot could not be written\n");
}

// One opening's committed memory per component, in a process of its own.
double OpenBytesInOwnProcess(int components, bool afterFirst) {
    // Starts this same executable with the --open-bytes switch and reads back the one number it
    // leaves in a temporary file. The result is NAN if the process can't be started or no number
    // can be read. The file name is fixed, so two calls must not overlap; each call waits for its
    // child before it reads.
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    wchar_t out[MAX_PATH];
    GetTempPathW(MAX_PATH, out);
    const std::wstring file = std::wstring(out) + L"varnodelt_bench_bytes.txt";
    // Both paths are quoted because they may hold spaces; the trailing word "first" asks for the
    // variant with a small panel opened beforehand.
    std::wstring command = L"\"" + std::wstring(self) + L"\" --open-bytes " + std::to_wstring(components) + L" \"" + file + L"\"" + (afterFirst ? L" first" : L"");
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    // CreateProcessW may write into its command line, so it gets the string's own buffer and not a
    // constant.
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return NAN;
    // Waits two minutes at most, so a child that hangs can't hold up the benchmark for good.
    WaitForSingleObject(pi.hProcess, 120000);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    double bytes = NAN;
    if (FILE* f = _wfopen(file.c_str(), L"r")) {
        if (std::fscanf(f, "%lf", &bytes) != 1) bytes = NAN;
        std::fclose(f);
    }
    // Removed after reading, so that a later child that writes nothing can't be credited with this
    // figure.
    DeleteFileW(file.c_str());
    return bytes;
}

// Writes the Markdown table to stdout. The rows pair a product spread with its floor and divide
// the medians: 30 ms over 20 ms prints as 1.50 x. An empty target cell marks a comparison given
// for information only.
void PrintCosts(const std::vector<OpenRow>& opens, const WorkFigures& w, double floorBytes) {
    // The last row is taken as the largest without a search, so the list must not be empty and
    // must end with the largest size.
    const OpenRow& big = opens.back();
    auto ms = [](const Spread& s) {
        char b[64];
        std::snprintf(b, sizeof b, "%.1f / %.1f / %.1f ms", s.Min / 1000, s.Median / 1000, s.Max / 1000);
        return std::string(b);
    };
    auto us = [](const Spread& s) {
        char b[64];
        std::snprintf(b, sizeof b, "%.0f / %.0f / %.0f us", s.Min, s.Median, s.Max);
        return std::string(b);
    };
    std::printf("\nWhat the screen costs, from the first frame (min / median / max over repeats, the floor in the "
                "same run; the ratio of the medians):\n\n");
    std::printf("| what | N | product | floor | ratio | target |\n|---|---:|---:|---:|---:|---:|\n");
    std::printf("| open: ZOzavoza + CreatePlugin + DoClick + first UpdateWindow | %d | %s | %s: a window, one "
                "TypeCompoVisual per component, one page blitted | %.2f x | <= 1.5 x |\n",
                big.n, ms(big.open.Open).c_str(), ms(big.open.Floor).c_str(),
                big.open.Open.Median / big.open.Floor.Median);
    // The same product figure as in the row above, set against the other floor.
    std::printf("| open, the floor's window with a scroll bar as the panel's | %d | %s | %s | %.2f x | |\n", big.n,
                ms(big.open.Open).c_str(), ms(big.open.FloorWithBar).c_str(),
                big.open.Open.Median / big.open.FloorWithBar.Median);
    auto bytes = [](const Spread& s) {
        char b[64];
        std::snprintf(b, sizeof b, "%.0f / %.0f / %.0f B", s.Min, s.Median, s.Max);
        return std::string(b);
    };
    std::printf("| committed memory per component | %d | %s | %.0f B: the description each component keeps | "
                "%.2f x | <= 2 x |\n", big.n, bytes(big.bytesSpread).c_str(), floorBytes,
                big.bytesSpread.Median / floorBytes);
    std::printf("| committed memory per component, a panel of 12 opened and closed first in the process | %d | %s | "
                "%.0f B | %.2f x | <= 2 x |\n", big.n, bytes(big.afterFirstSpread).c_str(), floorBytes,
                big.afterFirstSpread.Median / floorBytes);
    std::printf("| type-ahead, no match | %d | %s | %s: a loop over names built once | %.2f x | <= 1.5 x |\n", big.n,
                us(w.TypeAhead).c_str(), us(w.TypeAheadFloor).c_str(), w.TypeAhead.Median / w.TypeAheadFloor.Median);
    std::printf("| type-ahead, no match, and the paint of the tip that shows the letters | %d | %s | %s: the same "
                "loop, and the letters typed and \"No match\" given to the system's tip on show | %.2f x | |\n", big.n,
                us(w.TypeAheadPainted).c_str(), us(w.TypeAheadFloorTip).c_str(),
                w.TypeAheadPainted.Median / w.TypeAheadFloorTip.Median);
    // Says in the row itself whether the floor built the same text, because the ratio compares
    // like with like only then.
    std::printf("| Ctrl+C, whole (%zu characters) | %d | %s | %s: a plain loop building the %s text, and the "
                "clipboard | %.2f x | <= 1.3 x |\n", w.CopyLength, big.n, ms(w.Copy).c_str(), ms(w.CopyFloor).c_str(),
                w.CopySame ? "same" : "NOT the same", w.Copy.Median / w.CopyFloor.Median);
    std::printf("| full repaint on expose | %d | %s | %s: invalidate + WM_PAINT + one blit of a kept page | %.2f x | "
                "<= 1.3 x |\n", big.n, us(w.Expose).c_str(), us(w.ExposeFloor).c_str(),
                w.Expose.Median / w.ExposeFloor.Median);
    std::printf("| scroll one line | %d | %s | %s: SetScrollInfo + ScrollWindowEx + painting the new strip | %.2f x | "
                "<= 1.2 x |\n", big.n, us(w.Scroll).c_str(), us(w.ScrollFloor).c_str(),
                w.Scroll.Median / w.ScrollFloor.Median);
    // A single line for every size, where the table above shows the last one alone.
    std::printf("\nOpen against components (median, product / floor; committed bytes per component):");
    for (const OpenRow& r : opens)
        std::printf(" %d: %.1f / %.1f ms, %.0f B;", r.n, r.open.Open.Median / 1000, r.open.Floor.Median / 1000, r.bytes);
    std::printf("\n");
}

}  // namespace

// The sizes must not be empty and must end with the largest, which gets the repeated processes,
// the work figures and the table rows.
void ReportCosts(const std::vector<int>& sizes, const std::wstring& plotFile) {
    std::vector<OpenRow> opens;
    for (int n : sizes) {
        // Progress goes to stderr, so that redirected stdout holds only the report.
        std::fprintf(stderr, "opening %d components\n", n);
        // Each in a process of its own; at the largest size, repeated for the spread.
        const int processes = n == sizes.back() ? 5 : 1;
        std::vector<double> cold, warm;
        for (int i = 0; i < processes; ++i) {
            cold.push_back(OpenBytesInOwnProcess(n, false));
            warm.push_back(OpenBytesInOwnProcess(n, true));
        }
        const Spread c = SpreadOf(cold);
        // The values follow the field order of OpenRow. The opening times are measured in this
        // process, after the children for this size are done.
        opens.push_back({n, MeasureOpen(n), c.Median, c, SpreadOf(warm)});
    }
    std::fprintf(stderr, "type-ahead, copy, expose and scroll at %d components\n", sizes.back());
    const WorkFigures work = MeasureWork(sizes.back());
    // The memory floor is the size of one component's description, with nothing added for the
    // allocator.
    const double floorBytes = sizeof(TTypeCompoDonVisual);
    // The table comes first, so a plot that can't be written costs none of the printed figures.
    PrintCosts(opens, work, floorBytes);
    PlotOpen(opens, floorBytes, plotFile);
}

}  // namespace bench

#include "run/plot/plot_model.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

#include "run/base/formula_guard.h"

namespace varnodelt {

namespace {

constexpr double kMargin = 0.05;

double Seconds(const THistorySample& s) { return s.Ms / 1000.0; }

// A gap follows sample i: the next one is across a pass not read, or it is the last and the
// latest pass did not read it.
bool GapAfter(const THistoryWindow& w, size_t i) { return i + 1 < w.size() ? w.GapBefore(i + 1) : w.GapAfter(); }

// std::lround for what lands near a chart, inline: a call into the run time for every point
// costs more than the rest of a trace's arithmetic. Halves round away from zero, as lround
// does; beyond any screen the value is held at a billion pixels.
int RoundPixel(double v) {
    if (!(v > -1e9)) return -1'000'000'000;  // NaN too: lround has no answer for it either
    if (v > 1e9) return 1'000'000'000;
    const int whole = static_cast<int>(v);  // towards zero
    const double rest = v - whole;          // exact: |v| is far below 2^52
    return rest >= 0.5 ? whole + 1 : rest <= -0.5 ? whole - 1 : whole;
}

void AppendNumber(std::wstring& out, double value) {
    char text[40];
    const auto r = std::to_chars(text, text + sizeof text, value);
    out.append(text, r.ptr);
}

}  // namespace

double TTimeAxis::X(double seconds) const {
    const double span = To - From;
    if (!(span > 0) || Width <= 1) return Left;
    return Left + (seconds - From) / span * (Width - 1);
}

double TTimeAxis::Seconds(double x) const {
    if (Width <= 1) return From;
    return From + (x - Left) / (Width - 1) * (To - From);
}

TTicks TimeTicks(const TTimeAxis& axis, int leastGapPx) {
    TTicks t;
    const double span = axis.To - axis.From;
    if (!(span > 0) || !std::isfinite(span) || axis.Width <= 1) return t;
    const double leastStep = span * std::max(1, leastGapPx) / (axis.Width - 1);
    double power = std::pow(10.0, std::floor(std::log10(leastStep)));
    t.Step = 0;
    for (int k = 0; k < 3 && t.Step == 0; ++k, power *= 10)
        for (double m : {1.0, 2.0, 5.0})
            if (m * power >= leastStep * (1 - 1e-9)) {
                t.Step = m * power;
                break;
            }
    const double first = std::ceil(axis.From / t.Step - 1e-9);
    for (double k = first;; ++k) {
        const double at = k * t.Step;
        if (at > axis.To + t.Step * 1e-9) break;
        // A multiple of a tenth is written as one: 0.30000000000000004 would show its noise.
        t.At.push_back(t.Step < 1 ? std::round(at * 1e6) / 1e6 : at);
    }
    return t;
}

TRange FitRange(const THistoryWindow& window, double from, double to, bool logic) {
    double lo = INFINITY, hi = -INFINITY;
    if (logic) {
        lo = 0;
        hi = 1;
    } else {
        for (size_t i = 0; i < window.size(); ++i) {
            const double t = Seconds(window[i]), v = window[i].Value;
            if (t < from || t > to || !std::isfinite(v)) continue;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        if (lo > hi) return TRange{};
        if (lo == hi) {
            const double half = lo == 0 ? 0.5 : std::fabs(lo) / 2;
            return TRange{lo - half, hi + half};
        }
    }
    const double margin = (hi - lo) * kMargin;
    if (!std::isfinite(margin)) return TRange{lo, hi};
    return TRange{lo - margin, hi + margin};
}

void ShareRanges(std::vector<TRange>& ranges, const std::vector<std::wstring>& units, const std::vector<bool>& logic) {
    for (size_t i = 0; i < ranges.size(); ++i) {
        if (units[i].empty() || logic[i]) continue;
        TRange shared = ranges[i];
        bool first = true;
        for (size_t j = 0; j < i; ++j)
            if (!logic[j] && units[j] == units[i]) first = false;
        if (!first) continue;
        for (size_t j = i + 1; j < ranges.size(); ++j)
            if (!logic[j] && units[j] == units[i]) {
                shared.Low = std::min(shared.Low, ranges[j].Low);
                shared.High = std::max(shared.High, ranges[j].High);
            }
        for (size_t j = i; j < ranges.size(); ++j)
            if (!logic[j] && units[j] == units[i]) ranges[j] = shared;
    }
}

TStrokes TraceStrokes(const THistoryWindow& window, const TTimeAxis& axis, const TChartRows& rows, const TRange& range,
                      bool logic) {
    TStrokes s;
    const double height = rows.Bottom - rows.Top;
    const double span = range.High - range.Low;
    auto row = [&](double v) {
        double y;
        if (logic) {
            const double r = 1 + 2 * kMargin;
            y = (v != 0.0 ? 1 + kMargin : kMargin) / r;
        } else {
            y = span > 0 && std::isfinite(span) ? (v - range.Low) / span : 0.5;
            if (!std::isfinite(y)) y = v > 0 ? 1 : 0;
            y = std::clamp(y, -1.0, 2.0);  // far outside stays drawable and is clipped
        }
        return RoundPixel(rows.Bottom - y * height);
    };
    // The samples in view, with the one before and after so that a line runs to the edges.
    size_t first = 0, end = window.size();
    while (first < end && Seconds(window[first]) < axis.From) ++first;
    if (first > 0) --first;
    while (end > first && Seconds(window[end - 1]) > axis.To) --end;
    if (end < window.size()) ++end;

    // At most four points a column, and no more than the samples give.
    s.Points.reserve(std::min<size_t>(end - first + 2, 4 * static_cast<size_t>(axis.Width + 2)) + 2);
    uint32_t runStart = 0;
    bool open = false;  // a run is being drawn
    int col = 0, colFirst = 0, colLast = 0, colMin = 0, colMax = 0;
    bool minFirst = true;  // in the column, the smallest came before the largest
    auto push = [&](int x, int y) {
        if (s.Points.size() > runStart) {
            const TPixel& b = s.Points.back();
            if (b.X == x && b.Y == y) return;
        }
        s.Points.push_back({x, y});
    };
    auto flushColumn = [&] {
        // Screen rows grow downwards: the smallest row is the largest value.
        const int a = minFirst ? colMin : colMax, b = minFirst ? colMax : colMin;
        push(col, colFirst);
        push(col, a);
        push(col, b);
        push(col, colLast);
    };
    auto endRun = [&] {
        if (!open) return;
        flushColumn();
        const auto n = static_cast<uint32_t>(s.Points.size() - runStart);
        if (n == 1) s.Points.push_back({s.Points.back().X + 1, s.Points.back().Y});  // a lone sample shows as a dot
        s.Counts.push_back(static_cast<uint32_t>(s.Points.size() - runStart));
        runStart = static_cast<uint32_t>(s.Points.size());
        open = false;
    };
    for (size_t i = first; i < end; ++i) {
        const double v = window[i].Value;
        if (std::isnan(v)) {
            endRun();
            continue;
        }
        if (window.GapBefore(i)) endRun();
        const int x = RoundPixel(axis.X(Seconds(window[i])));
        const int y = row(v);
        if (open && x == col) {
            if (y < colMin) colMin = y, minFirst = false;
            if (y > colMax) colMax = y, minFirst = true;
            // For a step the level holds to the sample's time, then changes.
            colLast = y;
            continue;
        }
        const int held = colLast;
        if (open) flushColumn();
        // A logic value holds until the next sample: along, then up or down.
        const int enter = open && logic ? held : y;
        col = x;
        colFirst = enter;
        colMin = std::min(enter, y);
        colMax = std::max(enter, y);
        minFirst = y >= enter;
        colLast = y;
        open = true;
    }
    endRun();
    return s;
}

std::optional<size_t> SampleAt(const THistoryWindow& window, double seconds, double nowSeconds) {
    if (seconds > nowSeconds) return std::nullopt;
    size_t lo = 0, hi = window.size();
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        if (Seconds(window[mid]) <= seconds)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo == 0) return std::nullopt;
    const size_t i = lo - 1;
    if (GapAfter(window, i) && seconds - Seconds(window[i]) > THistory::kPassMs / 1000.0) return std::nullopt;
    return i;
}

double StepSpan(double span, int direction, double runSeconds) {
    constexpr size_t n = std::size(kSpans);
    if (span <= 0) {
        if (direction >= 0) return 0;
        for (size_t i = n; i-- > 0;)
            if (kSpans[i] < runSeconds) return kSpans[i];
        return kSpans[0];
    }
    // The first step at or beyond the span; n: beyond the widest.
    size_t at = 0;
    while (at < n && kSpans[at] < span) ++at;
    if (direction < 0) return at == 0 ? kSpans[0] : kSpans[at - 1];
    if (direction > 0) {
        if (at < n && kSpans[at] > span) return kSpans[at];
        return at + 1 < n ? kSpans[at + 1] : 0;
    }
    return at < n ? kSpans[at] : 0;
}

TTimeAxis AxisFor(double span, double endSeconds, double firstSeconds, int left, int width) {
    TTimeAxis a;
    a.Left = left;
    a.Width = std::max(1, width);
    if (span <= 0) {
        a.From = std::min(firstSeconds, endSeconds);
        a.To = std::max(endSeconds, a.From + kSpans[0]);
    } else {
        a.To = std::max(endSeconds, span);  // a run younger than the span fills it from 0
        a.From = a.To - span;
    }
    return a;
}

TTraceLook TraceLook(size_t index) {
    // A palette chosen for every kind of colour vision, the yellow last: it is the faintest on white.
    static constexpr uint32_t kColours[] = {0x0072B2, 0xD55E00, 0x009E73, 0xCC79A7,
                                            0xE69F00, 0x56B4E9, 0x000000, 0xF0E442};
    static constexpr TDash kDashes[] = {TDash::Solid, TDash::Dash, TDash::Dot, TDash::DashDot};
    return TTraceLook{kColours[index % std::size(kColours)], kDashes[index % std::size(kDashes)]};
}

std::wstring SamplesText(const std::vector<std::wstring>& names, const std::vector<THistoryWindow>& windows,
                         double from, double to) {
    std::wstring out = L"time_s";
    for (const std::wstring& n : names) {
        out += L'\t';
        // Pasted into a spreadsheet, a name that reads as a formula stays text.
        if (RunsAsFormula(std::wstring_view(n))) out += static_cast<wchar_t>(kFormulaGuard);
        // A tab or line break in a name would shift the columns.
        for (wchar_t c : n) out += c == L'\t' || c == L'\r' || c == L'\n' ? L' ' : c;
    }
    out += L"\r\n";
    std::vector<size_t> at(windows.size(), 0);
    for (size_t k = 0; k < windows.size(); ++k)
        while (at[k] < windows[k].size() && Seconds(windows[k][at[k]]) < from) ++at[k];
    for (;;) {
        uint32_t ms = UINT32_MAX;
        for (size_t k = 0; k < windows.size(); ++k)
            if (at[k] < windows[k].size() && Seconds(windows[k][at[k]]) <= to) ms = std::min(ms, windows[k][at[k]].Ms);
        if (ms == UINT32_MAX) break;
        AppendNumber(out, ms / 1000.0);
        for (size_t k = 0; k < windows.size(); ++k) {
            out += L'\t';
            if (at[k] < windows[k].size() && windows[k][at[k]].Ms == ms) {
                AppendNumber(out, windows[k][at[k]].Value);
                ++at[k];
            }
        }
        out += L"\r\n";
    }
    return out;
}

}  // namespace varnodelt

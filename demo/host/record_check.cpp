#include "demo/host/record_check.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "hostkit/csv_reader.h"

namespace demohost {

using namespace varnodelt;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::wstring Wide(const std::string& s) {
    if (s.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring w(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
    return w;
}

std::optional<double> Number(const std::string& field) {
    double v = 0;
    const auto r = std::from_chars(field.data(), field.data() + field.size(), v);
    if (r.ec != std::errc() || r.ptr != field.data() + field.size()) return std::nullopt;
    return v;
}

bool Same(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b) || (a != a && b != b); }

// The digit a segment code shows, as the panel records it: NaN for a code that shows none.
double DigitShown(double field) {
    const uint64_t code = SegmentCode(field) & ~uint64_t{8};  // the point left out
    for (int d = 0; d < 10; ++d)
        if (kSegmentCodes[d] == code) return d;
    return kNaN;
}

bool IsInput(uint8_t kind) { return kind == KindCheckBox || kind == KindDial; }

// What column k holds for the records at `pass`: nullopt for a component with no value.
std::optional<double> Column(const Visual& v, const PassRecord& pass, size_t k) {
    switch (v.kind) {
        case KindCheckBox:
        case KindDial: return pass.sent[k];
        case KindLed:
        case KindBar: return pass.received[k];
        case KindSegments: return DigitShown(pass.received[k]);
        default: return std::nullopt;
    }
}

// Whether `row` holds what the records held after pass p: the values the simulation wrote then,
// and the values sent as that pass or the next one read them (the panel may send between two).
bool RowIsPass(const std::vector<std::optional<double>>& row, const RecordExpectation& e, size_t p,
               size_t& firstWrong) {
    const auto& journal = *e.journal;
    for (size_t k = 0; k < e.visuals.size(); ++k) {
        const std::optional<double> want = Column(e.visuals[k], journal[p], k);
        const bool same = want.has_value() == row[k].has_value() && (!want || Same(*want, *row[k]));
        if (same) continue;
        if (IsInput(e.visuals[k].kind) && p + 1 < journal.size() && row[k] && Same(*Column(e.visuals[k], journal[p + 1], k), *row[k]))
            continue;
        firstWrong = k;
        return false;
    }
    return true;
}

struct RowVerdict {
    bool ok;
    double offsetMs;    // from the row's time to the pass its values came from
    size_t wrongColumn;  // where the nearest pass differed, when not ok
};

// The passes whose values the records held at some moment from `before` seconds before the
// row's time to `after` seconds after it; the row is right when it holds one of them.
RowVerdict CheckRow(double seconds, double before, double after, const std::vector<std::optional<double>>& row,
                    const RecordExpectation& e, double ticksPerSecond) {
    const auto& journal = *e.journal;
    const double earliest = static_cast<double>(e.startedAfter) + (seconds - before) * ticksPerSecond;
    const double latest = static_cast<double>(e.startedBefore) + (seconds + after) * ticksPerSecond;
    RowVerdict verdict{false, 0, 0};
    for (size_t p = 0; p < journal.size(); ++p) {
        if (static_cast<double>(journal[p].at) > latest) break;
        // Pass p's values stood until the next pass: they must reach into the window.
        if (p + 1 < journal.size() && static_cast<double>(journal[p + 1].at) < earliest) continue;
        size_t wrong = 0;
        const double middle = static_cast<double>(e.startedAfter + e.startedBefore) / 2 + seconds * ticksPerSecond;
        if (RowIsPass(row, e, p, wrong))
            return {true, (static_cast<double>(journal[p].at) - middle) * 1000 / ticksPerSecond, 0};
        verdict.wrongColumn = wrong;
    }
    return verdict;
}

}  // namespace

std::vector<RecordCheck> CheckRecord(const std::string& bytes, const RecordExpectation& e) {
    std::vector<RecordCheck> checks;
    const hostkit::TCsvText csv = hostkit::ReadCsv(bytes);
    const bool valid = csv.Error.empty() && csv.Bom && csv.EndsWithLineBreak && !csv.Rows.empty();
    checks.push_back({L"record: the file reads as CSV, with its byte-order mark, ending with a whole row", valid,
                      csv.Error.empty() ? std::to_wstring(bytes.size()) + L" bytes, " + std::to_wstring(csv.Rows.size()) + L" records"
                                        : Wide(csv.Error) + L" at byte " + std::to_wstring(csv.ErrorAt)});
    if (!valid) return checks;

    std::vector<std::string> header{"time_s"};
    header.insert(header.end(), e.names.begin(), e.names.end());
    std::wstring shown;
    for (const std::string& f : csv.Rows[0]) shown += (shown.empty() ? L"" : L",") + Wide(f);
    checks.push_back({L"record: header time_s and a column per component as the panel names it", csv.Rows[0] == header, shown});

    const size_t rows = csv.Rows.size() - 1;
    checks.push_back({L"record: a row per pass while recording", rows >= 20, std::to_wstring(rows) + L" rows"});

    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    const double ticksPerSecond = static_cast<double>(frequency.QuadPart);
    bool rising = true, fields = true;
    std::vector<double> times(rows + 2, 0);  // each row's, and one before the first and after the last
    for (size_t r = 1; r <= rows; ++r) {
        const auto& got = csv.Rows[r];
        const std::optional<double> seconds = got.empty() ? std::nullopt : Number(got[0]);
        fields = fields && seconds && got.size() == header.size();
        times[r] = seconds.value_or(0);
        if (r > 1 && times[r] <= times[r - 1]) rising = false;
    }
    // Before the first row and after the last, a pass as long as the one beside it.
    if (rows > 0) {
        const double first = rows > 1 ? times[2] - times[1] : e.windowSeconds;
        const double last = rows > 1 ? times[rows] - times[rows - 1] : e.windowSeconds;
        times[0] = times[1] - first;
        times[rows + 1] = times[rows] + last;
    }
    size_t right = 0;
    double earliest = 0, latest = 0;
    std::wstring firstWrong;
    for (size_t r = 1; r <= rows && fields && rising; ++r) {
        const auto& got = csv.Rows[r];
        std::vector<std::optional<double>> values;
        for (size_t k = 1; k < got.size(); ++k) {
            values.push_back(got[k].empty() ? std::nullopt : Number(got[k]));
            if (!got[k].empty() && !values.back()) fields = false;
        }
        // One pass: the refresh's cadence, or the time to the pass before or after where the
        // passes came further apart.
        const double before = std::max(e.windowSeconds, times[r] - times[r - 1]);
        const double after = std::max(e.windowSeconds, times[r + 1] - times[r]);
        const RowVerdict v = CheckRow(times[r], before, after, values, e, ticksPerSecond);
        if (v.ok) {
            earliest = right == 0 ? v.offsetMs : std::min(earliest, v.offsetMs);
            latest = right == 0 ? v.offsetMs : std::max(latest, v.offsetMs);
            ++right;
        } else if (firstWrong.empty()) {
            firstWrong = L"row " + std::to_wstring(r) + L" at " + Wide(got[0]) + L" s: column " +
                         Wide(header[v.wrongColumn + 1]) + L" = \"" + Wide(got[v.wrongColumn + 1]) + L"\"";
        }
    }
    checks.push_back({L"record: every row has its time and a number or nothing per column", fields, L""});
    checks.push_back({L"record: times rising", rising, rows > 0 ? L"last " + std::to_wstring(times[rows]) + L" s" : L""});
    wchar_t offsets[160];
    swprintf(offsets, 160, L", their passes %.1f to %.1f ms from the rows' times, the start known to %.1f ms",
             earliest, latest, static_cast<double>(e.startedBefore - e.startedAfter) * 1000 / ticksPerSecond);
    checks.push_back({L"record: each row holds what the simulation wrote within one pass of its time",
                      rows > 0 && right == rows,
                      std::to_wstring(right) + L" of " + std::to_wstring(rows) + L" rows" +
                          (right > 0 ? std::wstring(offsets) : L"") + (firstWrong.empty() ? L"" : L"; " + firstWrong)});
    return checks;
}

}  // namespace demohost

// The trend in a control's tip, drawn as the tip draws it: what the passes read gives the trace
// at its time, and a stretch no pass read leaves the chart empty there.
#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/popups/tip_chart.h"
#include "run/history/history.h"
#include "run/history/trend.h"

namespace varnodelt {
namespace {

constexpr COLORREF kBack = RGB(250, 250, 240), kLine = RGB(0, 0, 160);
constexpr int kW = 207, kH = 47;  // a trace area of 200 x 40 pixels
constexpr uint32_t kSpanMs = 10'000;

enum class Trace { High, Low, None };

// The chart drawn into a bitmap of its own, read back pixel by pixel.
class Drawn {
public:
    explicit Drawn(const platform::TTipChart& chart) {
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi.bmiHeader.biWidth = kW;
        bi.bmiHeader.biHeight = -kH;  // top row first
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        dc_ = CreateCompatibleDC(nullptr);
        bmp_ = CreateDIBSection(dc_, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
        old_ = SelectObject(dc_, bmp_);
        const RECT r{0, 0, kW, kH};
        platform::DrawTipChart(dc_, r, chart);
        GdiFlush();
    }
    ~Drawn() {
        SelectObject(dc_, old_);
        DeleteObject(bmp_);
        DeleteDC(dc_);
    }
    bool IsLine(int x, int y) const {
        const uint32_t p = bits_[y * kW + x];  // 0x00RRGGBB
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF) == kLine;
    }
    // Where the trace is at a fraction of the window, inside the frame: high, low or absent.
    Trace At(double fraction) const {
        const int x = 3 + static_cast<int>(fraction * (kW - 7));
        bool top = false, bottom = false;
        for (int y = 1; y < kH - 1; ++y) {
            if (!IsLine(x, y)) continue;
            (y < kH / 2 ? top : bottom) = true;
        }
        if (top == bottom) return top ? Trace::High : Trace::None;  // both: an edge; a test avoids them
        return top ? Trace::High : Trace::Low;
    }
    // The row of the trace's pixel nearest the top at a fraction of the window; -1: none.
    int RowAt(double fraction) const {
        const int x = 3 + static_cast<int>(fraction * (kW - 7));
        for (int y = 1; y < kH - 1; ++y)
            if (IsLine(x, y)) return y;
        return -1;
    }

private:
    HDC dc_;
    HBITMAP bmp_;
    HGDIOBJ old_;
    uint32_t* bits_ = nullptr;
};

// Ten seconds of passes every 20 ms; `read` gives the value a pass reads at t seconds, NaN for a
// pass that does not read the control (it is out of view).
platform::TTipChart Passes(THistory& h, const std::function<double(double)>& read, bool logic) {
    h.Start();
    for (int pass = 0; pass <= 500; ++pass) {
        const double t = pass * 0.02;
        h.BeginPass(t);
        const double v = read(t);
        if (!std::isnan(v)) h.Record(0, v);
    }
    platform::TTipChart chart;
    chart.Logic = logic;
    chart.Back = kBack;
    chart.Line = kLine;
    chart.Points = TrendPoints(h.Last(0, kTrendSeconds), h.NowMs(), kSpanMs, logic);
    return chart;
}

TEST(TipTrend, AnLedLitThenDarkThenUnreadThenLitAgain) {
    THistory h;
    // Lit for 3 s, dark for 3 s, out of view for 2 s, lit again.
    const Drawn chart(Passes(h, [](double t) { return t < 3 ? 1.0 : t < 6 ? 0.0 : t < 8 ? NAN : 1.0; }, true));
    const struct {
        double at;
        Trace expected;
    } cases[] = {
        {0.05, Trace::High}, {0.25, Trace::High}, {0.35, Trace::Low}, {0.55, Trace::Low},
        {0.65, Trace::None}, {0.75, Trace::None}, {0.85, Trace::High}, {0.98, Trace::High},
    };
    for (const auto& c : cases) EXPECT_EQ(chart.At(c.at), c.expected) << "at " << c.at;
}

TEST(TipTrend, ABarsLineRisesWithItsValueAndBreaksWhereUnread) {
    THistory h;
    // A ramp from 10 to 20, not read between 4 s and 5 s.
    const Drawn chart(Passes(h, [](double t) { return t >= 4 && t < 5 ? NAN : 10 + t; }, false));
    const int rows[] = {chart.RowAt(0.1), chart.RowAt(0.3), chart.RowAt(0.6), chart.RowAt(0.9)};
    for (int i = 1; i < 4; ++i) EXPECT_LT(rows[i], rows[i - 1]) << "the line rises, point " << i;
    EXPECT_EQ(chart.RowAt(0.45), -1) << "no line where no pass read the bar";
    EXPECT_GT(rows[0], kH / 2);
    EXPECT_LT(rows[3], kH / 2);
}

TEST(TipTrend, NothingReadInTheWindowDrawsNoTrace) {
    THistory h;
    const Drawn chart(Passes(h, [](double t) { return t < 0.5 ? 1.0 : NAN; }, true));
    for (double at : {0.1, 0.5, 0.9}) EXPECT_EQ(chart.At(at), Trace::None) << "at " << at;
}

}  // namespace
}  // namespace varnodelt

#include "platform/popups/tip_chart.h"

#include <algorithm>

namespace platform {

SIZE TipChartSize(UINT dpi) { return {MulDiv(160, dpi, 96), MulDiv(36, dpi, 96)}; }

void DrawTipChart(HDC dc, const RECT& r, const TTipChart& chart) {
    HBRUSH back = CreateSolidBrush(chart.Back);
    FillRect(dc, &r, back);
    DeleteObject(back);
    HBRUSH line = CreateSolidBrush(chart.Line);
    FrameRect(dc, &r, line);
    DeleteObject(line);
    // The trace keeps two pixels off the frame, so that a level at either end stays apart from it.
    const int left = r.left + 3, top = r.top + 3;
    const int w = std::max(1, static_cast<int>(r.right - r.left) - 7);
    const int h = std::max(1, static_cast<int>(r.bottom - r.top) - 7);
    auto x = [&](const TChartPoint& p) { return left + static_cast<int>(std::clamp(p.X, 0.0f, 1.0f) * w + 0.5f); };
    auto y = [&](const TChartPoint& p) { return top + static_cast<int>((1.0f - std::clamp(p.Y, 0.0f, 1.0f)) * h + 0.5f); };
    HPEN pen = CreatePen(PS_SOLID, 1, chart.Line);
    HGDIOBJ old = SelectObject(dc, pen);
    const auto& pts = chart.Points;
    for (size_t i = 0; i < pts.size(); ++i) {
        const bool joined = i > 0 && !pts[i].GapBefore;
        if (!joined) {
            MoveToEx(dc, x(pts[i]), y(pts[i]), nullptr);
            // A sample alone between gaps still shows, as a dot.
            const bool alone = i + 1 == pts.size() || pts[i + 1].GapBefore;
            if (alone) LineTo(dc, x(pts[i]) + 1, y(pts[i]));
            MoveToEx(dc, x(pts[i]), y(pts[i]), nullptr);
            continue;
        }
        if (chart.Logic) LineTo(dc, x(pts[i]), y(pts[i - 1]));
        LineTo(dc, x(pts[i]), y(pts[i]));
    }
    // LineTo leaves out its end point: the last one is drawn too.
    if (!pts.empty()) SetPixel(dc, x(pts.back()), y(pts.back()), chart.Line);
    SelectObject(dc, old);
    DeleteObject(pen);
}

}  // namespace platform

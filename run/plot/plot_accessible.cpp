/*
 * Answers accessibility calls for a chart by asking its window and its TChartSource at each call,
 * so no copy can grow stale. A client may hold the object longer than the window lives, so
 * Disconnect clears the one link between them.
 */
#include "run/plot/plot_accessible.h"

#include <new>

#include "platform/module/window_accessible.h"

namespace varnodelt {

namespace {

// The chart is named by its window's caption; its value is the cursor's line, its description
// the traces and the span.
class TChartAccessibleObject final : public platform::TWindowAccessible<TChartAccessible> {
public:
    // Only the address is kept, so Disconnect must come before the chart is destroyed.
    explicit TChartAccessibleObject(const TChartSource& chart) : chart_(&chart) {}
    void Disconnect() override { chart_ = nullptr; }

private:
    ~TChartAccessibleObject() override = default;
    HWND ObjectWindow() const override { return chart_ ? chart_->ChartWindow() : nullptr; }
    long ObjectRole() const override { return ROLE_SYSTEM_CHART; }
    long ObjectState() const override {
        long state = STATE_SYSTEM_READONLY | STATE_SYSTEM_FOCUSABLE;
        if (GetFocus() == ObjectWindow()) state |= STATE_SYSTEM_FOCUSED;
        if (!IsWindowVisible(ObjectWindow())) state |= STATE_SYSTEM_INVISIBLE;
        return state;
    }
    std::wstring ObjectName() const override {
        const HWND w = ObjectWindow();
        // One unit more for the terminating null; the resize then cuts the text to the count
        // really copied, which can be below the length first reported.
        std::wstring s(static_cast<size_t>(GetWindowTextLengthW(w)) + 1, L'\0');
        s.resize(static_cast<size_t>(GetWindowTextW(w, s.data(), static_cast<int>(s.size()))));
        return s;
    }
    std::wstring ObjectValue() const override { return chart_->ChartValue(); }
    std::wstring ObjectDescription() const override { return chart_->ChartDescription(); }
    // Its client area: the chart without the frame.
    bool ObjectScreenRect(RECT& r) const override {
        if (!GetClientRect(ObjectWindow(), &r)) return false;
        // Both corners go in one call, which keeps left and right in order for a mirrored window
        // too.
        MapWindowPoints(ObjectWindow(), nullptr, reinterpret_cast<POINT*>(&r), 2);
        return true;
    }

    const TChartSource* chart_;
};

}  // namespace

TChartAccessible* TChartAccessible::Create(const TChartSource& chart) {
    // Out of memory gives nullptr instead of an exception, so the caller has to test the result.
    return new (std::nothrow) TChartAccessibleObject(chart);
}

}  // namespace varnodelt

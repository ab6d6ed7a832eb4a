// The panel's plot window: up to eight chosen controls drawn over time from the history, with
// a legend, a freeze, a cursor, a span and a copy. A stay-on-top tool window of the library's
// own, owned by the panel's window and destroyed with this object. Everything runs on the
// panel's thread; the window reads the history, never the host's records, so that drawing
// never waits for the maths mutex.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/module/window_accessible.h"
#include "platform/module/window_class.h"
#include "run/history/history.h"
#include "run/plot/plot_accessible.h"
#include "run/plot/plot_model.h"

namespace varnodelt {

class TFenVarnodelt;
class TFaceValues;
}  // namespace varnodelt

namespace platform {
class TBackBuffer;
}  // namespace platform

namespace varnodelt {

// The window's class, for whoever looks for it among a thread's windows (never shown).
inline constexpr wchar_t kPlotWindowClass[] = L"VarnodeltPlot";

class TPlotWindow final : private TChartSource {
public:
    // The panel, the history and the panel's display format outlive this object; the window
    // shows the history's time.
    TPlotWindow(TFenVarnodelt& panel, THistory& history, const TFaceValues& format);
    ~TPlotWindow();
    TPlotWindow(const TPlotWindow&) = delete;
    TPlotWindow& operator=(const TPlotWindow&) = delete;

    // Adds component t (already plotted: nothing) and shows the window; false when eight are.
    bool Add(intptr_t t);
    void Remove(intptr_t t);
    const std::vector<intptr_t>& Plotted() const { return plotted_; }
    // A refresh pass begins and ends: the picture follows it at its end unless frozen; a paint
    // the system asks for while the pass handles messages between its controls waits for it.
    void PassBegins() { ++passDepth_; }
    void PassEnded();

    // What the keyboard and the freeze button do, for the window and its tests.
    void SetFrozen(bool on);
    bool Frozen() const { return frozen_; }
    // The cursor's time (none: no cursor).
    void SetCursor(std::optional<double> seconds);
    std::optional<double> Cursor() const { return cursor_; }
    // The line under the chart: the cursor's time and each trace's value there.
    std::wstring Readout() const;
    double Span() const { return span_; }
    void SetSpan(double seconds);
    // The time axis and the chart's rectangle in the client area, as last drawn.
    const TTimeAxis& Axis() const { return axis_; }
    const RECT& ChartRect() const { return chart_; }
    HWND Handle() const { return hwnd_; }
    // What its accessible chart says: the traces and the span; its value is Readout().
    std::wstring Description() const;
    // The picture of the window's client area as it is drawn, and the samples in view as text.
    HBITMAP Picture() const;
    std::wstring SamplesInView() const;
    // Copies both to the clipboard; false when it is busy.
    bool Copy() const;
    // Ctrl+S: asks for a file with the system's Save As dialog and writes the picture there as a
    // PNG; a failure is told in a message box. SaveInto writes without asking (false: failed, told).
    void AskAndSave();
    bool SaveInto(const std::wstring& path);

private:
    struct TTrace {
        intptr_t T;
        std::wstring Name, Unit;
        bool Logic;
    };
    struct TLayout {
        RECT Button, Status, Chart, Ticks, Readout, Legend;
        int Row;  // a legend row's height
    };

    HWND ChartWindow() const override { return hwnd_; }
    std::wstring ChartDescription() const override { return Description(); }
    std::wstring ChartValue() const override { return Readout(); }
    template <class T>
    friend LRESULT CALLBACK platform::ObjectWindowProc(HWND, UINT, WPARAM, LPARAM);
    void Attach(HWND hwnd) { hwnd_ = hwnd; }
    void Detach() {
        hwnd_ = nullptr;
        paced_ = pictureDue_ = false;
    }
    LRESULT Dispatch(UINT msg, WPARAM wp, LPARAM lp);
    void PaceTick();
    bool Make();
    void UpdateCaption();
    void TakeDpi(int dpi);
    TLayout Lay(const RECT& client) const;
    // focusMark: the selected legend row framed while the window has the focus.
    void Render(HDC dc, const RECT& client, bool focusMark) const;
    void DrawLegend(HDC dc, const TLayout& l, bool focusMark) const;
    double EndSeconds() const;
    // A trace's samples as shown: all of them, or up to the freeze.
    THistoryWindow Samples(const TTrace& trace) const;
    bool KeyDown(UINT vk);
    void LegendMenu(POINT screen);
    int LegendRowAt(POINT client) const;

    TFenVarnodelt& panel_;
    THistory& history_;
    const TFaceValues& format_;
    std::vector<TTrace> traces_;
    std::vector<intptr_t> plotted_;
    HWND hwnd_ = nullptr;
    HFONT font_ = nullptr;
    int dpi_ = 96;
    bool frozen_ = false;
    int passDepth_ = 0;  // passes under way: one may run inside another's message handling
    bool paintOwed_ = false;  // a paint came during a pass
    // The picture follows the passes on a timer of the window's own (PaceTick).
    static constexpr UINT_PTR kPaceTimer = 1;
    static constexpr UINT kPaceMs = 15;
    bool paced_ = false, pictureDue_ = false;
    double frozenEnd_ = 0;  // the end of the time shown while frozen
    uint32_t frozenMs_ = 0, frozenPass_ = 0;  // the history's time and pass at the freeze
    double span_ = 10;      // seconds; 0 is the whole run
    std::optional<double> cursor_;
    size_t selected_ = 0;  // the legend's row that Delete removes
    mutable TTimeAxis axis_;
    mutable RECT chart_{};
    std::unique_ptr<platform::TBackBuffer> back_;  // the picture last drawn, the client's size
    platform::TWindowAccessibleAnswer<TChartAccessible> accessible_;
};

}  // namespace varnodelt

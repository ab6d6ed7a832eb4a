/*
 * Draws recorded traces over time in a tool window beside the panel, with a time axis, a legend, a
 * cursor and a freeze button. Add and Remove keep two parallel lists of traces and tell the
 * history which ones need the long record; Add also makes and shows the window. PassEnded marks a
 * picture as due, a timer turns that into an invalidation, and WM_PAINT calls Render, which draws
 * into a kept back buffer. Render also leaves behind the axis that the mouse, the keyboard, the
 * legend and the copied samples read, so these go by the last picture drawn. Copying and saving
 * render a fresh bitmap by the same path.
 */
#include "run/plot/plot_window.h"

#include <commdlg.h>
#include <windowsx.h>

#include <algorithm>
#include <cmath>

#include "boundary/host_tables.h"
#include "boundary/module_state.h"
#include "boundary/text_numbers.h"
#include "boundary/texts.h"
#include "panel/control_kinds.h"
#include "panel/fen_varnodelt.h"
#include "platform/controls/color.h"
#include "platform/form/back_buffer.h"
#include "platform/module/entry.h"
#include "platform/module/window_class.h"
#include "platform/screen/system_dpi.h"
#include "platform/text/numbers.h"
#include "platform/text/sysutils.h"
#include "run/aids/face_values.h"
#include "run/plot/plot_picture.h"
#include "run/plot/plot_raster.h"
#include "run/base/file_dialog.h"

namespace varnodelt {

using namespace platform;

namespace {

// The outer size, caption and borders included, since Make passes it to CreateWindowExW as it is.
constexpr int kWidth = 640, kHeight = 380;  // at 96 pixels per inch
// At most this wide: Lay gives the legend no more than half of the client area.
constexpr int kLegendWidth = 230;
constexpr int kPad = 6;
constexpr int kTickGap = 70;  // the least room between two time labels
constexpr UINT kMenuRemove = 1;

// Rounded to the nearest pixel by MulDiv: a pad of 6 becomes 9 at 144 pixels per inch.
int Scaled(int v, int dpi) { return MulDiv(v, dpi, 96); }

std::wstring Number(double v) { return FloatToStr(v, DecimalSeparator()); }

// Rounds in whole milliseconds before formatting: 1.23456 becomes 1235 / 1000, shown as 1.235 with
// the system's decimal separator.
std::wstring SecondsText(double s) {
    // Milliseconds are what the history keeps: no more digits than that.
    return FillIn(LangStr(kTextSeconds), {Number(std::round(s * 1000) / 1000)});
}

// A span of zero or less stands for the whole run; the Home key sets it to 0.
std::wstring SpanText(double span) { return span <= 0 ? LangStr(kTextWholeRun) : SecondsText(span); }

// Colours that stay apart in high contrast too, where dashes tell the traces apart.
COLORREF TraceColour(size_t i) {
    // The look holds 0x00RRGGBB while a COLORREF has red in its low byte, so the channels are
    // taken apart and put together again: 0x102030 becomes 0x302010.
    if (!HighContrast()) {
        const uint32_t rgb = TraceLook(i).Rgb;
        return RGB(rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF);
    }
    // Three colours taken in turn, so trace 3 has the colour of trace 0 again.
    static constexpr int kSystem[] = {COLOR_WINDOWTEXT, COLOR_HIGHLIGHT, COLOR_HOTLIGHT};
    return GetSysColor(kSystem[i % std::size(kSystem)]);
}

// A one-pixel pen: a trace is drawn as many times as it is thick, a pixel lower and to the
// right each time, because wide pens cost a hundred times more on some systems' rasterisers.
HPEN TracePen(size_t i) {
    // Indexed by the number of the TDash value, so the order here must follow that enum.
    static constexpr int kStyles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT};
    // The caller owns the pen, and must select it out of its DC before deleting it.
    return CreatePen(kStyles[static_cast<int>(TraceLook(i).Dash)], 1, TraceColour(i));
}

// Two pixels at 96 pixels per inch and three at 144; never less than one, or the drawing loops
// would not run.
int TraceThickness(int dpi) { return std::max(1, Scaled(2, dpi)); }

// The high bit of the result means the key is down, which makes the SHORT negative.
bool Ctrl() { return GetKeyState(VK_CONTROL) < 0; }

// The pixels `dc` draws into when they can be written directly with what the pen would draw:
// a 32-bit DIB section, logical units its pixels, a clip of one rectangle (given back in
// `clip`). None otherwise (a printer, a device bitmap, a mirrored or mapped DC): the pen draws.
TRasterTarget DirectPixels(HDC dc, TRasterClip& clip) {
    // Each of these would make a logical coordinate differ from a pixel of the bitmap: a mirrored
    // layout, another mapping mode, or the world transform that the advanced graphics mode allows.
    if (GetObjectType(dc) != OBJ_MEMDC || GetLayout(dc) != 0 || GetMapMode(dc) != MM_TEXT ||
        GetGraphicsMode(dc) != GM_COMPATIBLE)
        return {};
    // A shifted origin would do the same, so both must be at zero.
    POINT viewport{}, window{};
    GetViewportOrgEx(dc, &viewport);
    GetWindowOrgEx(dc, &window);
    if (viewport.x || viewport.y || window.x || window.y) return {};
    DIBSECTION ds{};
    const auto bitmap = static_cast<HBITMAP>(GetCurrentObject(dc, OBJ_BITMAP));
    // GetObjectW fills a whole DIBSECTION for a DIB section alone; for another bitmap it returns
    // the smaller size of a BITMAP. The row length must be whole pixels because the stride is
    // counted in uint32_t.
    if (!bitmap || GetObjectW(bitmap, sizeof ds, &ds) != sizeof ds || !ds.dsBm.bmBits || ds.dsBm.bmBitsPixel != 32 ||
        ds.dsBmih.biCompression != BI_RGB || ds.dsBm.bmWidthBytes % 4 != 0)
        return {};
    RECT box;
    const int w = ds.dsBm.bmWidth, h = ds.dsBm.bmHeight;
    // For a clip of several rectangles GetClipBox gives just the box around them, and drawing to
    // that box would cover pixels the clip protects. The box must also lie within the bitmap,
    // since it is used to index memory.
    if (GetClipBox(dc, &box) != SIMPLEREGION || box.left < 0 || box.top < 0 || box.right > w || box.bottom > h ||
        box.left >= box.right || box.top >= box.bottom)
        return {};
    clip = {box.left, box.top, box.right, box.bottom};
    const ptrdiff_t stride = ds.dsBm.bmWidthBytes / 4;
    auto* first = static_cast<uint32_t*>(ds.dsBm.bmBits);
    // Both readings of the same memory: rows from the first one down, or from the last one up with
    // a negative stride. With 100 rows of 200 pixels, `up` starts at pixel 19800 and steps back
    // 200 a row.
    const TRasterTarget down{first, stride, w, h}, up{first + stride * (h - 1), -stride, w, h};
    // Which way the rows run: the header a system gives back does not always say, a pixel the
    // system sets does. One within the clip, on a row that differs between the two readings.
    const int x = box.left, y = 2 * box.top == h - 1 && box.top + 1 < box.bottom ? box.top + 1 : box.top;
    // The middle row of an odd height has the same address in both readings: with 5 rows, row 2 is
    // 2 strides in, or 4 less 2. It is left here only when the clip holds no other row, so either
    // answer is right for what will be drawn.
    if (h == 1 || 2 * y == h - 1) return down;
    uint32_t* a = down.Top + down.Stride * y + x;
    uint32_t* b = up.Top + up.Stride * y + x;
    const uint32_t oldA = *a, oldB = *b;
    // The mark must differ from both old colours, or a pixel that was not written would look
    // written. Two values are to be avoided, so the search ends at 3 at the latest.
    uint32_t mark = 1;
    while (mark == (oldA & 0xFFFFFF) || mark == (oldB & 0xFFFFFF)) ++mark;
    GdiFlush();
    SetPixelV(dc, x, y, RGB(mark >> 16, (mark >> 8) & 0xFF, mark & 0xFF));
    // GDI may keep calls in a batch; the mark has to be in memory before it is read back below.
    GdiFlush();
    const bool isDown = (*a & 0xFFFFFF) == mark, isUp = (*b & 0xFFFFFF) == mark;
    if (isDown) *a = oldA;
    if (isUp) *b = oldB;
    // Just one reading may show the mark. If both or neither do, the direction is unknown and the
    // empty target sends the caller back to the pen.
    return isDown == isUp ? TRasterTarget{} : isDown ? down : up;
}

// The way back from a COLORREF to the bitmap's order: 0x302010 becomes 0x102030.
uint32_t PixelOf(COLORREF c) { return static_cast<uint32_t>(GetRValue(c)) << 16 | GetGValue(c) << 8 | GetBValue(c); }

}  // namespace

// No window is made here; Add does that when a trace is asked for.
TPlotWindow::TPlotWindow(TFenVarnodelt& panel, THistory& history, const TFaceValues& format)
    : panel_(panel), history_(history), format_(format) {}

// The window goes first, while the members its messages use still exist. IsWindow is asked because
// the panel owns the window, and the system destroys owned windows along with their owner.
TPlotWindow::~TPlotWindow() {
    if (hwnd_ && IsWindow(hwnd_)) DestroyWindow(hwnd_);
    back_.reset();  // its font selected out before the font goes
    if (font_) DeleteObject(font_);
    // Traces still plotted give back the long record that Add asked for.
    for (intptr_t t : plotted_) history_.SetLong(static_cast<uint32_t>(t), false);
}

// False means one thing: the plot already holds kMostTraces and `t` is not among them. `t` must be
// a valid component index, as it goes straight into RefAc and Visu().
bool TPlotWindow::Add(intptr_t t) {
    const bool again = std::find(plotted_.begin(), plotted_.end(), t) != plotted_.end();
    if (!again) {
        if (plotted_.size() >= kMostTraces) return false;
        const TControlKind* kind = panel_.KindOf(t);
        // Lamps and check boxes are marked as logic, which FitRange, ShareRanges and TraceStrokes
        // are told. A component without a kind is plotted as a plain value with no unit.
        TTrace trace{t, ComponentName(RefAc[t]), L"", kind == ControlKind(KindLed) || kind == ControlKind(KindCheckBox)};
        if (kind != nullptr && kind->UnitCell) trace.Unit = FieldText(Visu()[t].TypeOpC);
        traces_.push_back(std::move(trace));
        // traces_ and plotted_ run in step, the same index meaning the same trace; Remove relies
        // on this when it erases from both.
        plotted_.push_back(t);
        history_.SetLong(static_cast<uint32_t>(t), true);
        selected_ = traces_.size() - 1;
    }
    // The trace stays listed and recorded even when no window could be made; the next Add tries
    // again.
    if (!Make()) return true;
    UpdateCaption();
    const bool shown = IsWindowVisible(hwnd_);
    // Shown without being activated, so the keyboard stays where the user is working.
    if (!shown) ShowWindow(hwnd_, SW_SHOWNA);
    InvalidateRect(hwnd_, nullptr, FALSE);
    // A trace asked for again takes the keyboard to the window (Escape brings it back).
    if (again && shown) {
        SetActiveWindow(hwnd_);
        SetFocus(hwnd_);
        if (const auto it = std::find(plotted_.begin(), plotted_.end(), t); it != plotted_.end())
            selected_ = static_cast<size_t>(it - plotted_.begin());
    }
    return true;
}

// Takes `t` by value, which matters: callers pass an element of the very lists that are erased
// from here. An unknown `t` changes nothing.
void TPlotWindow::Remove(intptr_t t) {
    const auto it = std::find(plotted_.begin(), plotted_.end(), t);
    if (it == plotted_.end()) return;
    const size_t i = static_cast<size_t>(it - plotted_.begin());
    plotted_.erase(it);
    traces_.erase(traces_.begin() + static_cast<ptrdiff_t>(i));
    history_.SetLong(static_cast<uint32_t>(t), false);
    // Keeps the selection within the list: with three traces and the last one selected, removing
    // one takes selected_ from 2 to 1. With the list empty it stays 0, so users of selected_
    // compare it with the size first.
    if (selected_ >= traces_.size() && selected_ > 0) --selected_;
    if (hwnd_) {
        UpdateCaption();
        InvalidateRect(hwnd_, nullptr, FALSE);
    }
}

// Passes can nest, and only the end of the outermost one asks for a picture.
void TPlotWindow::PassEnded() {
    if (passDepth_ > 0) --passDepth_;
    if (passDepth_ > 0) return;
    // A paint that came during the pass was answered without drawing, so it is made up for even
    // when the plot is frozen or empty.
    const bool owed = paintOwed_;
    paintOwed_ = false;
    if (!hwnd_ || !(owed || (!frozen_ && !traces_.empty())) || !IsWindowVisible(hwnd_)) return;
    // Drawn at the window's own pace: an invalidation is a round trip to the system that the
    // pass, and the refresh thread waiting for it, would otherwise pay at every pass.
    pictureDue_ = true;
    // One timer serves many passes: while it runs, a pass costs no more than setting pictureDue_.
    if (!paced_) paced_ = SetTimer(hwnd_, kPaceTimer, kPaceMs, nullptr) != 0;
    // Without a timer nobody would pick up pictureDue_, so the picture is asked for at once.
    if (!paced_) InvalidateRect(hwnd_, nullptr, FALSE);
}

// A tick with a picture due draws it and lets the timer run on; the first tick with nothing due
// stops it. However fast the passes come, they lead to one invalidation a tick.
void TPlotWindow::PaceTick() {
    if (pictureDue_) {
        pictureDue_ = false;
        InvalidateRect(hwnd_, nullptr, FALSE);
        return;
    }
    // No pass since the last tick (stopped, frozen, hidden): the timer waits for the next one.
    KillTimer(hwnd_, kPaceTimer);
    // Lets the next PassEnded start the timer again.
    paced_ = false;
}

void TPlotWindow::SetFrozen(bool on) {
    // Freezing twice must not move the frozen moment on to the present.
    if (on == frozen_) return;
    frozen_ = on;
    // The same moment in three forms: the end of the axis in seconds, and the time and pass number
    // that Samples cuts at. They are read only while frozen_ is set, so writing them on release
    // too does no harm.
    frozenEnd_ = history_.NowMs() / 1000.0;
    frozenMs_ = history_.NowMs();
    frozenPass_ = history_.Pass();
    if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

// Empty takes the cursor away. An unchanged position returns early, so a drag that stays on one
// pixel column causes no repaint and no event.
void TPlotWindow::SetCursor(std::optional<double> seconds) {
    if (seconds == cursor_) return;
    cursor_ = seconds;
    if (!hwnd_) return;
    InvalidateRect(hwnd_, nullptr, FALSE);
    // The cursor's line is the chart's value.
    NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, hwnd_, OBJID_CLIENT, CHILDID_SELF);
}

// The trace names joined by commas, together with the span.
std::wstring TPlotWindow::Description() const {
    std::wstring names;
    for (const TTrace& tr : traces_) {
        if (!names.empty()) names += L", ";
        names += tr.Name;
    }
    return FillIn(LangStr(kTextPlotDescription), {names, SpanText(span_)});
}

void TPlotWindow::SetSpan(double seconds) {
    if (seconds == span_) return;
    span_ = seconds;
    if (!hwnd_) return;
    InvalidateRect(hwnd_, nullptr, FALSE);
    // The span is part of Description, so whoever reads the window through accessibility is told
    // it changed.
    NotifyWinEvent(EVENT_OBJECT_DESCRIPTIONCHANGE, hwnd_, OBJID_CLIENT, CHILDID_SELF);
}

// The right end of the time axis: the present, or the moment of the freeze.
double TPlotWindow::EndSeconds() const { return frozen_ ? frozenEnd_ : history_.NowMs() / 1000.0; }

THistoryWindow TPlotWindow::Samples(const TTrace& trace) const {
    const THistoryWindow all = history_.Last(static_cast<uint32_t>(trace.T), 1e9);
    // What came after the freeze stays out of the picture, the legend and the copy.
    return frozen_ ? all.Until(frozenMs_, frozenPass_) : all;
}

// One text for all traces at the cursor's time; a trace with no sample to show there gets the
// no-value text. Empty without a cursor.
std::wstring TPlotWindow::Readout() const {
    if (!cursor_) return L"";
    std::wstring s = FillIn(LangStr(kTextCursorAt), {SecondsText(*cursor_)});
    for (const TTrace& tr : traces_) {
        const THistoryWindow w = Samples(tr);
        const std::optional<size_t> i = SampleAt(w, *cursor_, EndSeconds());
        const std::wstring v = i ? format_.Text(w[*i].Value, tr.Unit) : LangStr(kTextNoValue);
        s += L"   " + FillIn(LangStr(kTextTip), {tr.Name, v});
    }
    return s;
}

// Does nothing when the window exists. False when the class could not be registered, the panel has
// no window yet, or creation failed.
bool TPlotWindow::Make() {
    if (hwnd_) return true;
    // Registered once, at the first call. The two styles repaint the whole window when its size
    // changes, as Lay moves nearly everything then.
    static const TWindowClass plotClass(kPlotWindowClass, &ObjectWindowProc<TPlotWindow>, CS_HREDRAW | CS_VREDRAW);
    if (!plotClass.Registered() || panel_.Handle() == nullptr) return false;
    const int dpi = WindowDpi(panel_.Handle());
    RECT panel{};
    GetWindowRect(panel_.Handle(), &panel);
    const int w = Scaled(kWidth, dpi), h = Scaled(kHeight, dpi);
    // Beside the panel, on the side its reading goes to, and on its screen.
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    GetMonitorInfoW(MonitorFromWindow(panel_.Handle(), MONITOR_DEFAULTTONEAREST), &mi);
    const RECT& work = mi.rcWork;
    int x = panel_.Mirrored() ? panel.left - w : panel.right;
    // The right edge is applied first and the left one last, so a window wider than the screen
    // still shows its left side. On a work area from 0 to 1920, with the panel ending at 1600 and
    // a width of 640, x becomes 1280.
    x = std::max<int>(work.left, std::min<int>(x, work.right - w));
    const int y = std::max<int>(work.top, std::min<int>(panel.top, work.bottom - h));
    // The panel is the owner, so the plot stays above it. `this` travels as the creation
    // parameter, and hwnd_ is what gets tested afterwards, so the window procedure must have set
    // it by the time this returns.
    CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kPlotWindowClass, L"",
                    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, x, y, w, h, panel_.Handle(), nullptr,
                    plotClass.Instance(), this);
    if (!hwnd_) return false;
    // Gives the window its font and scale before the first paint; the window may have opened on a
    // screen with another scale than the panel's.
    TakeDpi(WindowDpi(hwnd_));
    return true;
}

// AskAndSave reads this caption back to suggest a file name.
void TPlotWindow::UpdateCaption() {
    if (!hwnd_) return;
    const std::wstring caption = LangStr(kTextPlot) + L" \u2013 " + panel_.Caption();
    SetWindowTextW(hwnd_, caption.c_str());
}

// If the new font cannot be made, the old one stays in use although dpi_ has already changed.
void TPlotWindow::TakeDpi(int dpi) {
    dpi_ = dpi;
    NONCLIENTMETRICSW m{};
    m.cbSize = sizeof m;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof m, &m, 0);
    LOGFONTW lf = m.lfMessageFont;
    // Nine points as a character height, which the negative sign stands for: -12 at 96 pixels per
    // inch, -18 at 144.
    lf.lfHeight = -MulDiv(9, dpi, 72);
    HFONT f = CreateFontIndirectW(&lf);
    if (!f) return;
    back_.reset();  // it holds the old font selected
    if (font_) DeleteObject(font_);
    font_ = f;
}

// Works out all the rectangles from the client area, dpi_ and the reading direction alone. Drawing
// and hit testing both call it, so a click lands on what was drawn.
TPlotWindow::TLayout TPlotWindow::Lay(const RECT& c) const {
    TLayout l{};
    const int pad = Scaled(kPad, dpi_);
    // One and a half times the font height plus a little: 18 + 2 = 20 at 96 pixels per inch. A
    // legend row, two such lines and a pad, is then 46.
    const int line = MulDiv(9, dpi_, 72) * 3 / 2 + Scaled(2, dpi_);
    l.Row = 2 * line + pad;
    // In a client area 400 pixels wide the legend gets 200 and not 230, which leaves room for the
    // chart.
    const int legend = std::min<int>(Scaled(kLegendWidth, dpi_), (c.right - c.left) / 2);
    const bool m = panel_.Mirrored();
    // The legend on the reading's far side; the chart keeps its time running left to right.
    l.Legend = m ? RECT{c.left, c.top, c.left + legend, c.bottom} : RECT{c.right - legend, c.top, c.right, c.bottom};
    const int left = m ? l.Legend.right + pad : c.left + pad;
    const int right = m ? c.right - pad : l.Legend.left - pad;
    const int button = Scaled(80, dpi_);
    l.Button = m ? RECT{right - button, c.top + pad, right, c.top + pad + line + pad}
                 : RECT{left, c.top + pad, left + button, c.top + pad + line + pad};
    l.Status = m ? RECT{left, l.Button.top, l.Button.left - pad, l.Button.bottom}
                 : RECT{l.Button.right + pad, l.Button.top, right, l.Button.bottom};
    // The readout and the tick labels are stacked up from the bottom and the chart takes what is
    // left. With a client height of 340 at 96 pixels per inch, the readout starts at 314, the
    // labels at 294, and the chart runs from 38 to 290.
    l.Readout = RECT{left, c.bottom - pad - line, right, c.bottom - pad};
    l.Ticks = RECT{left, l.Readout.top - line, right, l.Readout.top};
    // At least one pixel high, however low the window is.
    l.Chart = RECT{left, l.Button.bottom + pad, right, std::max<LONG>(l.Button.bottom + pad + 1, l.Ticks.top - Scaled(4, dpi_))};
    return l;
}

// Draws the whole picture into any DC: the back buffer, the window, a bitmap to keep or a caller's
// DC. Although const, it stores chart_ and axis_ for later use, and DrawLegend needs that axis, so
// it comes after the chart.
void TPlotWindow::Render(HDC dc, const RECT& client, bool focusMark) const {
    const bool hc = HighContrast();
    const bool m = panel_.Mirrored();
    const COLORREF back = hc ? GetSysColor(COLOR_WINDOW) : RGB(255, 255, 255);
    const COLORREF ink = hc ? GetSysColor(COLOR_WINDOWTEXT) : RGB(0, 0, 0);
    const COLORREF grid = hc ? GetSysColor(COLOR_GRAYTEXT) : RGB(224, 224, 224);
    const TLayout l = Lay(client);
    SetBkColor(dc, back);
    // An opaque text call with no text fills the rectangle with the background colour, without a
    // brush.
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &client, nullptr, 0, nullptr);
    const HGDIOBJ oldFont = SelectObject(dc, font_ ? static_cast<HGDIOBJ>(font_) : GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ink);
    const UINT reading = m ? DT_RIGHT | DT_RTLREADING : DT_LEFT;

    // The freeze button and the state of the picture.
    RECT b = l.Button;
    DrawFrameControl(dc, &b, DFC_BUTTON, DFCS_BUTTONPUSH | (frozen_ ? DFCS_PUSHED : 0));
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    const std::wstring button = LangStr(frozen_ ? kTextFollow : kTextFreeze);
    DrawTextW(dc, button.c_str(), -1, &b, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SetTextColor(dc, ink);
    std::wstring status = FillIn(LangStr(kTextSpan), {SpanText(span_)});
    double first = INFINITY;
    // Fetched once for each trace and used again for the ranges and the strokes; index i is trace
    // i throughout. Element 0 of a window is taken as its oldest sample.
    std::vector<THistoryWindow> windows;
    for (const TTrace& tr : traces_) {
        windows.push_back(Samples(tr));
        if (!windows.back().empty()) first = std::min(first, windows.back()[0].Ms / 1000.0);
    }
    // Still infinite when no trace has a sample: then no start is shown, and the axis gets 0 in
    // its place.
    if (std::isfinite(first)) status += L"   " + FillIn(LangStr(kTextDataSince), {SecondsText(first)});
    RECT s = l.Status;
    DrawTextW(dc, status.c_str(), -1, &s, reading | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);

    // The chart: frame, the time's grid and labels, then the traces clipped to it.
    const RECT& c = l.Chart;
    chart_ = c;
    axis_ = AxisFor(span_, EndSeconds(), std::isfinite(first) ? first : 0, c.left, c.right - c.left);
    const HPEN gridPen = CreatePen(PS_SOLID, 1, grid);
    const HGDIOBJ oldPen = SelectObject(dc, gridPen);
    const TTicks ticks = TimeTicks(axis_, Scaled(kTickGap, dpi_));
    for (double t : ticks.At) {
        const int x = static_cast<int>(std::lround(axis_.X(t)));
        MoveToEx(dc, x, c.top, nullptr);
        LineTo(dc, x, c.bottom);
        const std::wstring label = SecondsText(t);
        // Centred under its tick, moved only as far as the window's edge asks.
        SIZE size{};
        GetTextExtentPoint32W(dc, label.c_str(), static_cast<int>(label.size()), &size);
        // With a client width of 640, a 60-pixel label at x 630 would start at 600 and is moved to
        // 580. The inner max keeps the upper bound from falling below the lower one, which
        // std::clamp does not allow.
        const int left = std::clamp<int>(x - size.cx / 2, client.left, std::max<int>(client.left, client.right - size.cx));
        RECT r{left, l.Ticks.top, left + size.cx, l.Ticks.bottom};
        // Numbers read left to right in every language, as the axis runs.
        DrawTextW(dc, label.c_str(), -1, &r, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    // Without this the frame's Rectangle would fill the chart and wipe out the grid.
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    const HPEN framePen = CreatePen(PS_SOLID, 1, ink);
    SelectObject(dc, framePen);
    // Rectangle leaves out its right and bottom edge, so the frame runs one pixel outside the
    // chart on each side and the clipped traces cannot cover it.
    Rectangle(dc, c.left - 1, c.top - 1, c.right + 1, c.bottom + 1);

    std::vector<TRange> ranges;
    std::vector<std::wstring> units;
    std::vector<bool> logic;
    for (size_t i = 0; i < traces_.size(); ++i) {
        ranges.push_back(FitRange(windows[i], axis_.From, axis_.To, traces_[i].Logic));
        units.push_back(traces_[i].Unit);
        logic.push_back(traces_[i].Logic);
    }
    // Takes all the ranges together, so it stands between the loop that fits them and the loop
    // that draws with them.
    ShareRanges(ranges, units, logic);
    // Brings back the clip, the pen and the viewport origin in one go at RestoreDC.
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, c.left, c.top, c.right, c.bottom);
    // The lowest row leaves two more above the clip's edge, so a trace up to three pixels thick is
    // not cut off at the bottom.
    const TChartRows rows{static_cast<int>(c.top) + 2, static_cast<int>(c.bottom) - 3};
    TRasterClip clip;
    // Asked after the clip is set, because the clip it hands back is what confines RasterStrokes
    // to the chart.
    const TRasterTarget direct = DirectPixels(dc, clip);
    // What the system has yet to draw lands before the traces go straight into the pixels.
    if (direct.Top) GdiFlush();
    for (size_t i = 0; i < traces_.size(); ++i) {
        const TStrokes st = TraceStrokes(windows[i], axis_, rows, ranges[i], traces_[i].Logic);
        if (st.Counts.empty()) continue;
        if (direct.Top) {
            RasterStrokes(direct, clip, st, TraceLook(i).Dash, PixelOf(TraceColour(i)), TraceThickness(dpi_));
            continue;
        }
        const HPEN pen = TracePen(i);
        SelectObject(dc, pen);
        // The points are handed over as POINTs without a copy, which needs the same layout.
        static_assert(sizeof(TPixel) == sizeof(POINT));
        // Copied because DWORD is unsigned long, a different type from uint32_t even at the same
        // size.
        std::vector<DWORD> counts(st.Counts.begin(), st.Counts.end());
        POINT origin{};
        for (int k = 0; k < TraceThickness(dpi_); ++k) {
            // The clip stays where it was set: it is in the device's pixels.
            SetViewportOrgEx(dc, k, k, &origin);
            PolyPolyline(dc, reinterpret_cast<const POINT*>(st.Points.data()), counts.data(),
                         static_cast<DWORD>(counts.size()));
            SetViewportOrgEx(dc, origin.x, origin.y, nullptr);
        }
        // A pen that is still selected cannot be deleted.
        SelectObject(dc, framePen);
        DeleteObject(pen);
    }
    // Drawn last, so it lies over the traces, in the frame's colour. A cursor outside the axis
    // falls to the clip.
    if (cursor_) {
        const int x = static_cast<int>(std::lround(axis_.X(*cursor_)));
        MoveToEx(dc, x, c.top, nullptr);
        LineTo(dc, x, c.bottom);
    }
    RestoreDC(dc, saved);
    // Takes framePen out of the DC so that both pens can be deleted.
    SelectObject(dc, oldPen);
    DeleteObject(gridPen);
    DeleteObject(framePen);

    const std::wstring readout = Readout();
    RECT ro = l.Readout;
    DrawTextW(dc, readout.c_str(), -1, &ro, reading | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    DrawLegend(dc, l, focusMark);
    SelectObject(dc, oldFont);
}

void TPlotWindow::DrawLegend(HDC dc, const TLayout& l, bool focusMark) const {
    const bool m = panel_.Mirrored();
    const int pad = Scaled(kPad, dpi_);
    const int swatch = Scaled(28, dpi_);
    const UINT reading = (m ? DT_RIGHT | DT_RTLREADING : DT_LEFT) | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS;
    for (size_t i = 0; i < traces_.size(); ++i) {
        const TTrace& tr = traces_[i];
        // At 96 pixels per inch a row is 46 high after a pad of 6, so row 1 runs from 52 to 98.
        // LegendRowAt must divide by the same numbers.
        RECT row{l.Legend.left + pad, l.Legend.top + pad + static_cast<LONG>(i) * l.Row, l.Legend.right - pad,
                 l.Legend.top + pad + static_cast<LONG>(i + 1) * l.Row};
        // The middle of the title line: a quarter of the row's two lines, 10 pixels down at 96
        // pixels per inch.
        const int mid = row.top + (l.Row - pad) / 4;
        const HPEN pen = TracePen(i);
        const HGDIOBJ old = SelectObject(dc, pen);
        const int x0 = m ? row.right - swatch : row.left;
        // The swatch is level, so its thickness needs a move down only.
        for (int k = 0; k < TraceThickness(dpi_); ++k) {
            MoveToEx(dc, x0, mid + k, nullptr);
            LineTo(dc, x0 + swatch, mid + k);
        }
        SelectObject(dc, old);
        DeleteObject(pen);
        RECT name = row;
        (m ? name.right : name.left) += (m ? -1 : 1) * (swatch + pad);
        name.bottom = row.top + (l.Row - pad) / 2;
        const std::wstring title = tr.Unit.empty() ? tr.Name : tr.Name + L" (" + tr.Unit + L")";
        DrawTextW(dc, title.c_str(), -1, &name, reading);
        RECT values = row;
        values.top = name.bottom;
        values.bottom = row.bottom - pad;
        const THistoryWindow w = Samples(tr);
        std::wstring text;
        if (!w.empty()) {
            // Start the wrong way round, so lo <= hi holds only once a value has been counted;
            // otherwise both show the no-value text.
            double lo = INFINITY, hi = -INFINITY;
            for (size_t k = 0; k < w.size(); ++k) {
                const double t = w[k].Ms / 1000.0, v = w[k].Value;
                // The extremes cover the visible time alone, and a sample that is not a number is
                // passed over.
                if (t < axis_.From || t > axis_.To || std::isnan(v)) continue;
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
            // The current value is the one at the right end of the axis, or at the end of the data
            // if that comes earlier.
            const std::optional<size_t> now = SampleAt(w, std::min(axis_.To, EndSeconds()), EndSeconds());
            auto value = [&](double v, bool known) {
                return known ? format_.Text(v, tr.Unit) : LangStr(kTextNoValue);
            };
            text = FillIn(LangStr(kTextNowMinMax), {value(now ? w[*now].Value : 0, now.has_value()),
                                                    value(lo, lo <= hi), value(hi, lo <= hi)});
        }
        DrawTextW(dc, text.c_str(), -1, &values, reading);
        if (focusMark && i == selected_ && GetFocus() == hwnd_) DrawFocusRect(dc, &row);
    }
}

// Takes client coordinates and gives -1 outside the rows. Division cuts towards zero, so the small
// pad above the first row counts as row 0: 3 pixels down gives -3 / 46 = 0.
int TPlotWindow::LegendRowAt(POINT p) const {
    RECT client;
    GetClientRect(hwnd_, &client);
    const TLayout l = Lay(client);
    if (!PtInRect(&l.Legend, p)) return -1;
    const int row = (p.y - l.Legend.top - Scaled(kPad, dpi_)) / l.Row;
    return row >= 0 && static_cast<size_t>(row) < traces_.size() ? row : -1;
}

// Acts on selected_, so the caller selects the row first. `screen` is in screen coordinates.
void TPlotWindow::LegendMenu(POINT screen) {
    HMENU menu = CreatePopupMenu();
    if (menu == nullptr) return;
    const std::wstring item = LangStr(kTextRemoveTrace);
    AppendMenuW(menu, MF_STRING, kMenuRemove, item.c_str());
    // The choice comes back as the result, 0 when the menu is dismissed, and no WM_COMMAND is
    // sent.
    const UINT cmd = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, screen.x, screen.y, 0, hwnd_, nullptr);
    DestroyMenu(menu);
    // The menu runs its own message loop, during which traces may go, so the index is checked
    // again.
    if (cmd == kMenuRemove && selected_ < traces_.size()) Remove(traces_[selected_].T);
}

// The caller owns the bitmap; null when there is no window or GDI has run out of resources.
HBITMAP TPlotWindow::Picture() const {
    if (!hwnd_) return nullptr;
    RECT client;
    GetClientRect(hwnd_, &client);
    HDC screen = GetDC(hwnd_);
    HDC mem = CreateCompatibleDC(screen);
    // Made to match the window's DC: a new memory DC holds a one-pixel monochrome bitmap, and
    // matching that would lose the colours.
    HBITMAP bmp = CreateCompatibleBitmap(screen, client.right, client.bottom);
    ReleaseDC(hwnd_, screen);
    if (!mem || !bmp) {
        if (mem) DeleteDC(mem);
        if (bmp) DeleteObject(bmp);
        return nullptr;
    }
    const HGDIOBJ old = SelectObject(mem, bmp);
    // A picture to keep shows the plot, not where the keyboard is.
    Render(mem, client, false);
    // A bitmap still selected into a DC could not be handed to the clipboard or another DC.
    SelectObject(mem, old);
    DeleteDC(mem);
    return bmp;
}

std::wstring TPlotWindow::SamplesInView() const {
    std::vector<std::wstring> names;
    std::vector<THistoryWindow> windows;
    for (const TTrace& tr : traces_) {
        names.push_back(tr.Name);
        windows.push_back(Samples(tr));
    }
    // Takes the time range of the last Render. Copy makes the picture first, so the text covers
    // the same stretch of time.
    return SamplesText(names, windows, axis_.From, axis_.To);
}

// Offers the picture and the samples together, so the program pasted into can take either. Both
// are prepared before the clipboard is opened, which keeps it from other programs for a shorter
// time. False only when it cannot be opened.
bool TPlotWindow::Copy() const {
    HBITMAP bmp = Picture();
    const std::wstring text = SamplesInView();
    if (!OpenClipboard(hwnd_)) {
        if (bmp) DeleteObject(bmp);
        return false;
    }
    EmptyClipboard();
    // The clipboard takes the bitmap and the memory on success; they are ours to free otherwise.
    if (bmp && !SetClipboardData(CF_BITMAP, bmp)) DeleteObject(bmp);
    // One character more, for the terminating null that CF_UNICODETEXT requires.
    if (HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t))) {
        if (void* p = GlobalLock(mem)) {
            std::copy(text.c_str(), text.c_str() + text.size() + 1, static_cast<wchar_t*>(p));
            GlobalUnlock(mem);
            if (!SetClipboardData(CF_UNICODETEXT, mem)) GlobalFree(mem);
        } else {
            GlobalFree(mem);
        }
    }
    CloseClipboard();
    return true;
}

bool TPlotWindow::SaveInto(const std::wstring& path) {
    HBITMAP bmp = Picture();
    const TPictureFailure failure = SavePng(bmp, path);
    // The bitmap is still ours after SavePng, and goes before the message box waits for the user.
    if (bmp) DeleteObject(bmp);
    if (failure == TPictureFailure::None) return true;
    MessageBoxW(hwnd_, PictureFailureText(failure).c_str(), LangStr(kTextPlot).c_str(), MB_OK | MB_ICONERROR);
    return false;
}

void TPlotWindow::AskAndSave() {
    if (!hwnd_) return;
    SYSTEMTIME now;
    GetLocalTime(&now);
    wchar_t caption[512] = {};
    GetWindowTextW(hwnd_, caption, 512);
    const std::wstring path = AskFilePath({.Owner = hwnd_,
                                           .Save = true,
                                           .Suggested = DatedFileName(caption, now, L".png"),
                                           .FilterName = LangStr(kTextPngFiles),
                                           .Extension = L"png",
                                           .Title = LangStr(kTextSavePicture)});
    // An empty path means there is nothing to save to; SaveInto reports its own failures.
    if (!path.empty()) SaveInto(path);
}

// True when the key was used; for false, Dispatch passes it on to the default handling.
bool TPlotWindow::KeyDown(UINT vk) {
    const double run = history_.NowMs() / 1000.0;
    switch (vk) {
        case VK_SPACE: SetFrozen(!frozen_); return true;
        case VK_LEFT:
        case VK_RIGHT: {
            // A step of a pixel column, or a tenth of the span with Ctrl.
            const double width = std::max(1, axis_.Width - 1);
            // An axis 401 pixels wide has 400 steps, so over 60 seconds a step is 0.15 s, or 6 s
            // with Ctrl. The max above avoids dividing by zero on a one-pixel chart.
            const double step = (axis_.To - axis_.From) / (Ctrl() ? 10 : width);
            // With no cursor yet, the first press puts one in the middle, whichever arrow it was.
            const double at = cursor_ ? *cursor_ + (vk == VK_LEFT ? -step : step) : (axis_.From + axis_.To) / 2;
            SetCursor(std::clamp(at, axis_.From, axis_.To));
            return true;
        }
        case VK_ADD:
        case VK_OEM_PLUS: SetSpan(StepSpan(span_, -1, run)); return true;
        case VK_SUBTRACT:
        case VK_OEM_MINUS: SetSpan(StepSpan(span_, +1, run)); return true;
        case VK_HOME: SetSpan(0); return true;
        case VK_ESCAPE:
            // The cursor goes first, then the keyboard goes back to the panel.
            if (cursor_) {
                SetCursor(std::nullopt);
            } else if (panel_.Handle() != nullptr) {
                SetActiveWindow(panel_.Handle());
                SetFocus(panel_.Handle());
            }
            return true;
        case VK_UP:
        case VK_DOWN:
            if (traces_.empty()) return true;
            // Wraps round at both ends. Adding the size less one steps back without going below
            // zero: with three traces, from 0 to (0 + 2) % 3 = 2.
            selected_ = vk == VK_UP ? (selected_ + traces_.size() - 1) % traces_.size() : (selected_ + 1) % traces_.size();
            InvalidateRect(hwnd_, nullptr, FALSE);
            return true;
        case VK_DELETE:
            if (selected_ < traces_.size()) Remove(traces_[selected_].T);
            return true;
        case 'C':
            if (!Ctrl()) return false;
            Copy();
            return true;
        case 'S':
            if (!Ctrl()) return false;
            AskAndSave();
            return true;
        default: return false;
    }
}

// Runs on the panel's thread, for every message of the plot's window; the system owns what it passes.
LRESULT TPlotWindow::Dispatch(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            if (passDepth_ > 0) {
                // Drawn once the pass is over: the pass would otherwise wait for the picture.
                if (BeginPaint(hwnd_, &ps)) EndPaint(hwnd_, &ps);
                // BeginPaint has marked the window as drawn, so no further WM_PAINT would come of
                // itself; PassEnded reads this and asks for one.
                paintOwed_ = true;
                return 0;
            }
            if (HDC dc = BeginPaint(hwnd_, &ps)) {
                RECT client;
                GetClientRect(hwnd_, &client);
                // Drawn whole into a bitmap kept from paint to paint, then shown at once: no
                // flicker at the pass rate.
                if (!back_ || back_->Width() != client.right || back_->Height() != client.bottom)
                    back_ = std::make_unique<TBackBuffer>(client.right, client.bottom, font_);
                // If the buffer could not be made, the picture is drawn straight into the window:
                // it may flicker, but it is there.
                if (back_->Usable()) {
                    Render(back_->DC(), client, true);
                    BitBlt(dc, 0, 0, client.right, client.bottom, back_->DC(), 0, 0, SRCCOPY);
                } else {
                    Render(dc, client, true);
                }
                EndPaint(hwnd_, &ps);
            }
            return 0;
        }
        case WM_TIMER:
            if (wp == kPaceTimer) {
                PaceTick();
                return 0;
            }
            break;
        case WM_PRINTCLIENT: {
            RECT client;
            GetClientRect(hwnd_, &client);
            Render(reinterpret_cast<HDC>(wp), client, true);
            return 0;
        }
        // Reported as erased, since Render fills the whole client area itself.
        case WM_ERASEBKGND: return 1;
        case WM_GETOBJECT:
            // Zero means the request was not for this object, and the default handling answers it.
            if (const LRESULT r = accessible_.Answer(wp, lp, static_cast<const TChartSource&>(*this))) return r;
            break;
        case WM_CLOSE:
            // Closing ends the plot: its traces give their half hour back.
            while (!plotted_.empty()) Remove(plotted_.back());
            // Hidden and not destroyed: the default handling would destroy it. hwnd_ stays valid,
            // and the next Add shows the same window again.
            ShowWindow(hwnd_, SW_HIDE);
            return 0;
        case WM_SETFOCUS:
        // The focus rectangle in the legend is drawn only while the window has the keyboard.
        case WM_KILLFOCUS: InvalidateRect(hwnd_, nullptr, FALSE); break;
        case WM_KEYDOWN:
            if (KeyDown(static_cast<UINT>(wp))) return 0;
            break;
        case WM_LBUTTONDOWN: {
            SetFocus(hwnd_);
            const POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
            RECT client;
            GetClientRect(hwnd_, &client);
            const TLayout l = Lay(client);
            if (PtInRect(&l.Button, p)) {
                SetFrozen(!frozen_);
            } else if (PtInRect(&l.Chart, p)) {
                // With the capture, a drag goes on when the mouse leaves the window; the moves are
                // then held within the axis.
                SetCapture(hwnd_);
                SetCursor(axis_.Seconds(p.x));
            } else if (const int row = LegendRowAt(p); row >= 0) {
                selected_ = static_cast<size_t>(row);
                InvalidateRect(hwnd_, nullptr, FALSE);
            }
            return 0;
        }
        case WM_MOUSEMOVE:
            // Holding the capture is what marks a drag, so a plain move over the chart leaves the
            // cursor alone.
            if (GetCapture() == hwnd_) SetCursor(std::clamp(axis_.Seconds(GET_X_LPARAM(lp)), axis_.From, axis_.To));
            return 0;
        case WM_LBUTTONUP:
            if (GetCapture() == hwnd_) ReleaseCapture();
            return 0;
        case WM_MOUSEWHEEL:
            // Only the direction of the wheel counts, one step a message, the same steps as the
            // plus and minus keys.
            SetSpan(StepSpan(span_, GET_WHEEL_DELTA_WPARAM(wp) > 0 ? -1 : +1, history_.NowMs() / 1000.0));
            return 0;
        case WM_CONTEXTMENU: {
            POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
            if (lp == -1) {
                // From the keyboard: at the selected legend row.
                RECT client;
                GetClientRect(hwnd_, &client);
                const TLayout l = Lay(client);
                // One pad above the bottom of the selected row: for row 0 at 96 pixels per inch,
                // 46 below the legend's top, where the row runs from 6 to 52.
                p = {l.Legend.left + Scaled(kPad, dpi_), l.Legend.top + static_cast<LONG>(selected_ + 1) * l.Row};
                ClientToScreen(hwnd_, &p);
            } else {
                POINT c = p;
                ScreenToClient(hwnd_, &c);
                const int row = LegendRowAt(c);
                // Away from the legend's rows a right click opens no menu.
                if (row < 0) return 0;
                selected_ = static_cast<size_t>(row);
            }
            // From the keyboard the legend may be empty, and then there is nothing to remove.
            if (selected_ < traces_.size()) LegendMenu(p);
            return 0;
        }
        case WM_DPICHANGED: {
            // Before the resize, because that makes the system ask for the least size, which is
            // scaled by dpi_.
            TakeDpi(HIWORD(wp));
            const RECT* r = reinterpret_cast<const RECT*>(lp);
            SetWindowPos(hwnd_, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            InvalidateRect(hwnd_, nullptr, FALSE);
            return 0;
        }
        case WM_GETMINMAXINFO: {
            auto* mm = reinterpret_cast<MINMAXINFO*>(lp);
            // The least outer size, in the scale of the present screen: 720 by 440 at 192 pixels
            // per inch.
            mm->ptMinTrackSize = {Scaled(360, dpi_), Scaled(220, dpi_)};
            return 0;
        }
        default: break;
    }
    return DefWindowProcW(hwnd_, msg, wp, lp);
}

}  // namespace varnodelt

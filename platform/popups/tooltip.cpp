#include "platform/popups/tooltip.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>

#include "platform/form/form.h"
#include "platform/text/reading_order.h"
#include "platform/screen/system_dpi.h"
#include "platform/popups/text_tip.h"

namespace platform {

namespace {

constexpr UINT_PTR kToolId = 1;
constexpr UINT kRefreshMs = 200;
constexpr UINT kPassingTickMs = 100;  // how late a passing text may go
constexpr int kMaxTipWidth = 400;

void LoadTooltipClass() {
    static const bool loaded = [] {
        INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES};
        return InitCommonControlsEx(&icc) != FALSE;
    }();
    (void)loaded;
}

// The size the common controls of every version accept.
TOOLINFOW Tool(HWND owner, const std::wstring* text, const TTipReading& reading) {
    TOOLINFOW ti{};
    ti.cbSize = TTTOOLINFOW_V2_SIZE;
    ti.uFlags = TTF_TRACK | TTF_ABSOLUTE | (reading.RightToLeft ? TTF_RTLREADING : 0);
    ti.hwnd = owner;
    ti.uId = kToolId;
    ti.lpszText = text ? const_cast<wchar_t*>(text->c_str()) : nullptr;
    return ti;
}

}  // namespace

TToolTip::TToolTip(HWND owner, bool balloon, TTipReading reading) : owner_(owner), balloon_(balloon), reading_(reading) {
    LoadTooltipClass();
    DWORD style = WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP;
    if (balloon) style |= TTS_BALLOON;
    // A balloon points at its place whichever way it reads; mirrored, this system shows none.
    const DWORD exStyle = WS_EX_TOPMOST | (reading.Mirrored && !balloon ? WS_EX_LAYOUTRTL : 0);
    hwnd_ = CreateWindowExW(exStyle, TOOLTIPS_CLASSW, nullptr, style, CW_USEDEFAULT, CW_USEDEFAULT,
                            CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr, nullptr, nullptr);
    if (!hwnd_) return;
    TOOLINFOW ti = Tool(owner_, &shown_, reading_);
    SendMessageW(hwnd_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
    SendMessageW(hwnd_, TTM_SETMAXTIPWIDTH, 0, kMaxTipWidth);
    SendMessageW(hwnd_, TTM_GETMARGIN, 0, reinterpret_cast<LPARAM>(&margin_));
    SetWindowSubclass(hwnd_, &TToolTip::Paint, kToolId, reinterpret_cast<DWORD_PTR>(this));
}

TToolTip::~TToolTip() {
    if (hwnd_ && IsWindow(hwnd_)) {
        RemoveWindowSubclass(hwnd_, &TToolTip::Paint, kToolId);
        DestroyWindow(hwnd_);
    }
    if (font_) DeleteObject(font_);
}

void TToolTip::UseFont(HFONT font) {
    LOGFONTW lf{};
    if (!hwnd_ || !font || !GetObjectW(font, sizeof lf, &lf)) return;
    if (font_ && memcmp(&lf, &fontSource_, sizeof lf) == 0) return;
    HFONT copy = CreateFontIndirectW(&lf);
    if (!copy) return;
    SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(copy), FALSE);
    if (font_) DeleteObject(font_);
    font_ = copy;
    fontSource_ = lf;
}

void TToolTip::SetText(const std::wstring& text) {
    if (text == text_) return;
    text_ = text;
    // The system's tips lay a text out left to right whatever their flags say; an embedding
    // makes it read right to left.
    shown_ = reading_.RightToLeft ? EmbeddedRightToLeft(text) : text;
    if (!hwnd_) return;
    TOOLINFOW ti = Tool(owner_, &shown_, reading_);
    SendMessageW(hwnd_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
    // A tip on show takes a new text (and size) only when shown again.
    if (showing_) Reactivate();
}

void TToolTip::Reactivate() {
    TOOLINFOW ti = Tool(owner_, nullptr, reading_);
    SendMessageW(hwnd_, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&ti));
    HangLeftOf(at_);
}

void TToolTip::SetChart(std::optional<TTipChart> chart) {
    if (chart == chart_) return;
    const bool resize = chart.has_value() != chart_.has_value();
    chart_ = std::move(chart);
    if (!hwnd_) return;
    if (resize) {
        // The chart's room is the bottom margin's, and the right one's where the text is narrower.
        RECT m = margin_;
        if (chart_) {
            const SIZE size = TipChartSize(static_cast<UINT>(WindowDpi(hwnd_)));
            m.bottom += size.cy + 4;
            HDC dc = GetDC(hwnd_);
            HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(hwnd_, WM_GETFONT, 0, 0)));
            RECT t{0, 0, kMaxTipWidth, 0};
            DrawTextW(dc, shown_.c_str(), static_cast<int>(shown_.size()), &t, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
            SelectObject(dc, old);
            ReleaseDC(hwnd_, dc);
            m.right += std::max(0L, size.cx - (t.right - t.left));
        }
        SendMessageW(hwnd_, TTM_SETMARGIN, 0, reinterpret_cast<LPARAM>(&m));
        if (showing_) Reactivate();
    }
    InvalidateRect(hwnd_, nullptr, FALSE);
}

RECT TToolTip::ChartRect() const {
    RECT r{};
    if (!chart_ || !hwnd_) return r;
    GetClientRect(hwnd_, &r);
    const SIZE size = TipChartSize(static_cast<UINT>(WindowDpi(hwnd_)));
    const int pad = 4;
    return RECT{r.left + pad, std::max(r.top, r.bottom - pad - size.cy), r.right - pad, r.bottom - pad};
}

LRESULT CALLBACK TToolTip::Paint(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR self) {
    const LRESULT result = DefSubclassProc(hwnd, msg, wp, lp);
    auto* tip = reinterpret_cast<TToolTip*>(self);
    if ((msg == WM_PAINT || msg == WM_PRINTCLIENT) && tip->chart_) {
        HDC dc = msg == WM_PRINTCLIENT ? reinterpret_cast<HDC>(wp) : GetDC(hwnd);
        DrawTipChart(dc, tip->ChartRect(), *tip->chart_);
        if (msg == WM_PAINT) ReleaseDC(hwnd, dc);
    }
    return result;
}

// A mirrored tip's top-right corner at `screen`, once the tip knows its size.
void TToolTip::HangLeftOf(POINT screen) {
    if (!reading_.Mirrored || balloon_) return;
    RECT r;
    if (!GetWindowRect(hwnd_, &r)) return;
    SendMessageW(hwnd_, TTM_TRACKPOSITION, 0, MAKELPARAM(screen.x - (r.right - r.left), screen.y));
}

void TToolTip::Show(POINT screen, const std::wstring& text) {
    SetText(text);
    if (!hwnd_) return;
    TOOLINFOW ti = Tool(owner_, nullptr, reading_);
    SendMessageW(hwnd_, TTM_TRACKPOSITION, 0, MAKELPARAM(screen.x, screen.y));
    SendMessageW(hwnd_, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&ti));
    showing_ = true;
    at_ = screen;
    HangLeftOf(screen);
}

void TToolTip::Hide() {
    if (!showing_) return;
    showing_ = false;
    if (!hwnd_) return;
    TOOLINFOW ti = Tool(owner_, nullptr, reading_);
    SendMessageW(hwnd_, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&ti));
}

// ---- TControlHint ----

TControlHint::TControlHint(TForm& form) : form_(form) {}

TToolTip& TControlHint::Tip() {
    // Made when first shown: a window costs the form's opening, and many forms never show a tip.
    if (!tip_)
        tip_ = std::make_unique<TToolTip>(form_.Handle(), false,
                                          TTipReading{form_.Mirrored(), form_.RightToLeftReading()});
    return *tip_;
}

bool TControlHint::TipShowing() const { return tip_ && tip_->Showing(); }

// Its timer runs while its tip shows.
bool TControlHint::Passing() const { return passingTip_ && passingTip_->Showing(); }

TControlHint::~TControlHint() {
    StopTimer();
    StopPassing();
}

void TControlHint::StartTimer(UINT ms) {
    // The object is the timer's id: the callback finds it without any table.
    if (form_.Handle()) SetTimer(form_.Handle(), reinterpret_cast<UINT_PTR>(this), ms, &TControlHint::Tick);
    timing_ = true;
}

void TControlHint::StopTimer() {
    if (timing_ && form_.Handle()) KillTimer(form_.Handle(), reinterpret_cast<UINT_PTR>(this));
    timing_ = false;
}

void CALLBACK TControlHint::Tick(HWND, UINT, UINT_PTR id, DWORD) { reinterpret_cast<TControlHint*>(id)->OnTick(); }

void TControlHint::PointerOver(TControl* control) {
    const bool wasShowing = TipShowing();
    over_ = control;
    if (tip_) tip_->Hide();
    StopTimer();
    StopPassing();
    if (!control) return;
    UINT delay = GetDoubleClickTime();
    SystemParametersInfoW(SPI_GETMOUSEHOVERTIME, 0, &delay, 0);
    // From one tip to the next, as the system's lists do, faster than the first time.
    StartTimer(wasShowing ? delay / 5 : delay);
}

void TControlHint::FocusOn(TControl* control) {
    if (!Passing()) PointerOver(control);
}

void TControlHint::Cancel() {
    over_ = nullptr;
    if (tip_) tip_->Hide();
    StopTimer();
    StopPassing();
}

void TControlHint::CancelHover() {
    if (Passing()) {
        over_ = nullptr;
        if (tip_) tip_->Hide();
        StopTimer();
        return;
    }
    Cancel();
}

void TControlHint::ShowPassing(const TControl* control, const std::wstring& text, UINT ms) {
    if (!form_.Handle()) {
        Cancel();
        return;
    }
    POINT p{4, 4};
    if (control) {
        p = Below(*control);
    } else {
        ClientToScreen(form_.Handle(), &p);
    }
    const bool shown = Passing();
    if (!shown) {
        Cancel();
        if (!passingTip_)
            passingTip_ = std::make_unique<TTextTip>(form_.Handle(), TTipReading{form_.Mirrored(), form_.RightToLeftReading()});
        passingTip_->UseFont(form_.Font());
    }
    // The next text, key after key: the tip on show takes it, and moves with the focus.
    passingTip_->Show(p, text);
    passingUntil_ = GetTickCount64() + ms;
    // One timer while the text shows: a key only moves its end, so that typing costs no timer.
    if (!shown && Passing()) SetTimer(form_.Handle(), PassingTimer(), kPassingTickMs, &TControlHint::PassingTick);
}

void TControlHint::StopPassing() {
    if (Passing() && form_.Handle()) KillTimer(form_.Handle(), PassingTimer());
    if (passingTip_) passingTip_->Hide();
}

// The object's address plus one: the hover's timer has the address itself.
UINT_PTR TControlHint::PassingTimer() const { return reinterpret_cast<UINT_PTR>(this) + 1; }

void CALLBACK TControlHint::PassingTick(HWND, UINT, UINT_PTR id, DWORD) {
    reinterpret_cast<TControlHint*>(id - 1)->OnPassingTick();
}

void TControlHint::OnPassingTick() {
    if (GetTickCount64() >= passingUntil_) StopPassing();
}

POINT TControlHint::Below(const TControl& control) {
    POINT p{control.Left(), control.Top() + control.Height() + 2 - form_.VertScrollBar().Position()};
    ClientToScreen(form_.Handle(), &p);
    return p;
}

void TControlHint::OnTick() {
    if (!over_ || !TextFor) {
        Cancel();
        return;
    }
    const std::wstring text = TextFor(*over_);
    if (text.empty()) {
        Cancel();
        return;
    }
    TToolTip& tip = Tip();
    if (!tip.Showing()) {
        tip.UseFont(form_.Font());
        tip.SetText(text);
        tip.SetChart(ChartFor ? ChartFor(*over_) : std::nullopt);
        tip.Show(Below(*over_), text);
        StopTimer();
        StartTimer(kRefreshMs);
    } else {
        tip.SetText(text);
        tip.SetChart(ChartFor ? ChartFor(*over_) : std::nullopt);
    }
}

}  // namespace platform

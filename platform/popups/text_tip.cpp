#include "platform/popups/text_tip.h"

#include <oleacc.h>

#include <algorithm>
#include <cstring>

#include "platform/module/entry.h"
#include "platform/screen/system_dpi.h"
#include "platform/module/window_class.h"

namespace platform {

namespace {

constexpr int kMarginX = 4;  // at 96 pixels per inch, between the frame and the text
constexpr int kMarginY = 2;
constexpr int kGrowChars = 4;  // the tip widens by this many average characters at a time

RECT WorkAreaAt(POINT p) {
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    if (GetMonitorInfoW(MonitorFromPoint(p, MONITOR_DEFAULTTONEAREST), &mi)) return mi.rcWork;
    return RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

TTextTip::TTextTip(HWND owner, TTipReading reading) : owner_(owner), reading_(reading) {}

TTextTip::~TTextTip() {
    if (hwnd_ && IsWindow(hwnd_)) DestroyWindow(hwnd_);
    if (measure_) DeleteDC(measure_);
    if (font_) DeleteObject(font_);
}

bool TTextTip::Make() {
    if (hwnd_) return true;
    static const TWindowClass tipClass(kTextTipClass, &ObjectWindowProc<TTextTip>, CS_SAVEBITS);
    if (!tipClass.Registered()) return false;
    measure_ = CreateCompatibleDC(nullptr);
    if (!measure_) return false;
    SelectObject(measure_, font_ ? static_cast<HGDIOBJ>(font_) : GetStockObject(DEFAULT_GUI_FONT));
    TakeMetrics();
    // WS_BORDER: the frame in the system's window-frame colour, as a tip has it.
    CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kTextTipClass, nullptr, WS_POPUP | WS_BORDER, 0, 0,
                    0, 0, owner_, nullptr, tipClass.Instance(), this);
    return hwnd_ != nullptr;
}

void TTextTip::UseFont(HFONT font) {
    LOGFONTW lf{};
    if (!font || !GetObjectW(font, sizeof lf, &lf)) return;
    if (font_ && memcmp(&lf, &fontSource_, sizeof lf) == 0) return;
    HFONT copy = CreateFontIndirectW(&lf);
    if (!copy) return;
    if (measure_) SelectObject(measure_, copy);
    if (font_) DeleteObject(font_);
    font_ = copy;
    fontSource_ = lf;
    TakeMetrics();
    if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

void TTextTip::TakeMetrics() {
    TEXTMETRICW tm{};
    if (measure_ && GetTextMetricsW(measure_, &tm)) growStep_ = std::max(1, kGrowChars * static_cast<int>(tm.tmAveCharWidth));
}

UINT TTextTip::TextFlags() const {
    return DT_NOPREFIX | DT_EXPANDTABS | (reading_.RightToLeft ? DT_RTLREADING | DT_RIGHT : DT_LEFT);
}

// The window's size for the text, frame included.
SIZE TTextTip::Measure() const {
    RECT t{0, 0, 0, 0};
    DrawTextW(measure_, text_.c_str(), static_cast<int>(text_.size()), &t, TextFlags() | DT_CALCRECT);
    RECT r{0, 0, t.right + 2 * MulDiv(kMarginX, dpi_, 96), t.bottom + 2 * MulDiv(kMarginY, dpi_, 96)};
    AdjustWindowRectForDpi(r, WS_POPUP | WS_BORDER, WS_EX_TOOLWINDOW, dpi_);
    const int width = r.right - r.left;
    return SIZE{(width + growStep_ - 1) / growStep_ * growStep_, r.bottom - r.top};
}

void TTextTip::Show(POINT screen, const std::wstring& text) {
    if (!Make()) return;
    const bool changed = text != text_;
    text_ = text;
    if (!showing_ || screen.x != at_.x || screen.y != at_.y) {
        dpi_ = WindowDpi(owner_);
        work_ = WorkAreaAt(screen);  // asked once a place: the system's answer is slow
    }
    SIZE size = Measure();
    if (showing_) size.cx = std::max(size.cx, placed_.right - placed_.left);
    RECT r{reading_.Mirrored ? screen.x - size.cx : screen.x, screen.y, 0, 0};
    r.left = std::max(work_.left, std::min(r.left, work_.right - size.cx));
    r.top = std::max(work_.top, std::min(r.top, work_.bottom - size.cy));
    r.right = r.left + size.cx;
    r.bottom = r.top + size.cy;
    if (!showing_) {
        SetWindowPos(hwnd_, HWND_TOPMOST, r.left, r.top, size.cx, size.cy, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    } else if (!SameRect(r, placed_)) {
        SetWindowPos(hwnd_, nullptr, r.left, r.top, size.cx, size.cy, SWP_NOACTIVATE | SWP_NOZORDER);
    }
    // Only the text is new: repainted when the system next paints, as any window's change is.
    if (showing_ && changed) {
        InvalidateRect(hwnd_, nullptr, FALSE);
        if (IsWinEventHookInstalled(EVENT_OBJECT_NAMECHANGE))
            NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, hwnd_, OBJID_CLIENT, CHILDID_SELF);
    }
    showing_ = true;
    placed_ = r;
    at_ = screen;
}

void TTextTip::Hide() {
    if (!showing_) return;
    showing_ = false;
    if (hwnd_) ShowWindow(hwnd_, SW_HIDE);
}

void TTextTip::Paint(HDC dc, const RECT& client) const {
    SetBkColor(dc, GetSysColor(COLOR_INFOBK));
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &client, nullptr, 0, nullptr);
    const int mx = MulDiv(kMarginX, dpi_, 96), my = MulDiv(kMarginY, dpi_, 96);
    RECT t{client.left + mx, client.top + my, client.right - mx, client.bottom - my};
    const HGDIOBJ old = SelectObject(dc, font_ ? static_cast<HGDIOBJ>(font_) : GetStockObject(DEFAULT_GUI_FONT));
    SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
    SetBkMode(dc, TRANSPARENT);
    DrawTextW(dc, text_.c_str(), static_cast<int>(text_.size()), &t, TextFlags());
    SelectObject(dc, old);
}

// Runs on the owner's thread, for every message of the tip's window; the system owns what it passes.
LRESULT TTextTip::Dispatch(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            if (HDC dc = BeginPaint(hwnd_, &ps)) {
                RECT client;
                GetClientRect(hwnd_, &client);
                Paint(dc, client);
                EndPaint(hwnd_, &ps);
            }
            return 0;
        }
        case WM_ERASEBKGND: return 1;  // the paint covers every pixel
        case WM_NCHITTEST: return HTTRANSPARENT;  // the pointer reaches what lies below, as with a tip
        case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
        // The text is the object's: a client asking the window for it gets the one on show.
        case WM_GETTEXTLENGTH: return static_cast<LRESULT>(text_.size());
        case WM_GETTEXT: {
            if (wp == 0 || lp == 0) return 0;
            const size_t n = std::min(text_.size(), static_cast<size_t>(wp) - 1);
            std::memcpy(reinterpret_cast<wchar_t*>(lp), text_.data(), n * sizeof(wchar_t));
            reinterpret_cast<wchar_t*>(lp)[n] = L'\0';
            return static_cast<LRESULT>(n);
        }
        case WM_GETOBJECT:
            if (const LRESULT r = accessible_.Answer(wp, lp, static_cast<const TTipSource&>(*this))) return r;
            break;
        default: break;
    }
    return DefWindowProcW(hwnd_, msg, wp, lp);
}

}  // namespace platform

// The form's window: its class, its making and destruction, showing and closing, and the window
// procedure that hands every message to the form's concerns.
#include "platform/form/form.h"

#include <algorithm>

#include "platform/form/form_views.h"
#include "platform/module/application.h"
#include "platform/module/entry.h"
#include "platform/form/accessible_controls.h"
#include "platform/form/back_buffer.h"
#include "platform/text/sysutils.h"
#include "platform/screen/system_dpi.h"
#include "platform/module/window_class.h"

namespace platform {

namespace {

constexpr wchar_t kClassName[] = L"VarnodeltPlatformForm";

UINT ReleaseMessage() {
    static const UINT msg = RegisterWindowMessageW(L"VarnodeltPlatformFormRelease");
    return msg;
}

std::wstring Widen(const char* s) {
    int n = MultiByteToWideChar(CP_UTF8, 0, s, -1, nullptr, 0);
    std::wstring out(n > 0 ? n - 1 : 0, L'\0');
    if (n > 1) MultiByteToWideChar(CP_UTF8, 0, s, -1, out.data(), n);
    return out;
}

// The work area (the monitor less the task bar and docked bars) of a monitor.
RECT WorkArea(HMONITOR mon) {
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    if (!GetMonitorInfoW(mon, &mi)) {
        RECT r{};
        if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0))
            r = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        return r;
    }
    return mi.rcWork;
}

// Where a centred form opens: the monitor of Application.MainFormHandle.
RECT OpeningWorkArea() {
    return WorkArea(Application.MainFormHandle ? MonitorFromWindow(Application.MainFormHandle, MONITOR_DEFAULTTOPRIMARY)
                                               : MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY));
}

}  // namespace

TForm::TForm(const TFormDesign& design)
    : caption_(design.Caption),
      color_(design.Color),
      helpContext_(design.HelpContext),
      position_(design.Position),
      mirrored_(design.Mirrored),
      rightToLeftReading_(design.RightToLeftReading),
      childHost_(std::make_unique<TChildHost>(*this)),
      children_(std::make_unique<TChildren>(*childHost_, childHeap_.get())) {
    // The setting may have changed while no form was there to hear it.
    RereadHighContrast();
    designFontHeight_ = design.FontHeight;
    fontName_ = design.FontName;
    static const TWindowClass formClass(kClassName, &TForm::WndProc, CS_DBLCLKS);

    DWORD style = WS_CAPTION | WS_CLIPCHILDREN;
    if (design.SystemMenu) style |= WS_SYSMENU;
    DWORD exStyle = 0;
    if (design.BorderStyle == bsDialog)
        exStyle |= WS_EX_DLGMODALFRAME;
    else
        style |= WS_THICKFRAME;
    if (design.FormStyle == fsStayOnTop) exStyle |= WS_EX_TOPMOST;
    // The field over a control is not mirrored inside: this system's edit control draws a
    // mirrored line's glyphs in reverse order. Its place in the form still is.
    if (mirrored_) exStyle |= WS_EX_LAYOUTRTL | WS_EX_NOINHERITLAYOUT;
    if (rightToLeftReading_) exStyle |= WS_EX_RTLREADING;

    RECT r{0, 0, design.ClientWidth, design.ClientHeight};
    AdjustWindowRectEx(&r, style, FALSE, exStyle);
    int w = r.right - r.left, h = r.bottom - r.top;
    int x = design.Left, y = design.Top;
    if (position_ == poScreenCenter) {
        RECT m = OpeningWorkArea();
        x = m.left + (m.right - m.left - w) / 2;
        y = m.top + (m.bottom - m.top - h) / 2;
    }

    CreateWindowExW(exStyle, kClassName, caption_.c_str(), style, x, y, w, h, Application.Handle, nullptr,
                    formClass.Instance(), this);
    if (!hwnd_) throw Exception(L"The form's window could not be created");
    dpi_ = design.PixelsPerInch > 0 ? design.PixelsPerInch : WindowDpi(hwnd_);
    CreateFontForDpi();
    if (dpi_ != 96) ResizeClientForDpi(design.ClientWidth, design.ClientHeight);
    RECT client;
    GetClientRect(hwnd_, &client);
    clientW_ = client.right;
    clientH_ = client.bottom;

    if (design.IconName) {
        icon_ = static_cast<HICON>(LoadImageW(design.IconModule, design.IconName, IMAGE_ICON, 32, 32, 0));
        iconSmall_ = static_cast<HICON>(LoadImageW(design.IconModule, design.IconName, IMAGE_ICON,
                                                   GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
        if (icon_) SendMessageW(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
        if (iconSmall_) SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(iconSmall_));
    }
}

TForm::~TForm() {
    *alive_ = false;
    destroying_ = true;
    // Clients still holding the form's accessible object find it disconnected.
    access_.reset();
    if (hwnd_) {
        // From here on the window procedure finds no object: late messages go to the default.
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        HWND h = hwnd_;
        hwnd_ = nullptr;
        DestroyWindow(h);
    }
    focused_ = captured_ = nullptr;
    children_->Clear();
    DropBuffer();
    if (measureDC_) DeleteDC(measureDC_);
    if (font_) DeleteObject(font_);
    if (icon_) DestroyIcon(icon_);
    if (iconSmall_) DestroyIcon(iconSmall_);
}

void TForm::SetCaption(const std::wstring& v) {
    caption_ = v;
    if (hwnd_) SetWindowTextW(hwnd_, v.c_str());
}

void TForm::SetColor(TColor v) {
    if (v == color_) return;
    color_ = v;
    InvalidatePage();
}

int TForm::ClientWidth() const {
    RECT r{};
    if (hwnd_) GetClientRect(hwnd_, &r);
    return r.right;
}

int TForm::ClientHeight() const {
    RECT r{};
    if (hwnd_) GetClientRect(hwnd_, &r);
    return r.bottom;
}

void TForm::CentreOnMonitor() {
    RECT w, m = OpeningWorkArea();
    GetWindowRect(hwnd_, &w);
    // Shortened (and so scrolling) where the design is taller than the work area.
    const int width = std::min(w.right - w.left, m.right - m.left), height = std::min(w.bottom - w.top, m.bottom - m.top);
    const int left = m.left + (m.right - m.left - width) / 2, top = m.top + (m.bottom - m.top - height) / 2;
    // Made where it opens, the window mostly is there already: a move to the same place is a
    // round trip to the system's server and a frame sent its position messages for nothing.
    if (left == w.left && top == w.top && width == w.right - w.left && height == w.bottom - w.top) return;
    SetWindowPos(hwnd_, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::KeepInWorkArea() {
    const RECT m = WorkArea(MonitorFromWindow(hwnd_, MONITOR_DEFAULTTONEAREST));
    RECT w;
    GetWindowRect(hwnd_, &w);
    const int width = std::min(w.right - w.left, m.right - m.left), height = std::min(w.bottom - w.top, m.bottom - m.top);
    const int left = std::clamp<int>(w.left, m.left, m.right - width), top = std::clamp<int>(w.top, m.top, m.bottom - height);
    if (left != w.left || top != w.top || width != w.right - w.left || height != w.bottom - w.top)
        SetWindowPos(hwnd_, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::Show() {
    if (!hwnd_) return;
    if (!IsWindowVisible(hwnd_)) {
        if (position_ == poScreenCenter) CentreOnMonitor();
        // A top-level window shown is put at the top of its band by the showing itself.
        ShowWindow(hwnd_, SW_SHOW);
        return;
    }
    BringToFront();
}

void TForm::BringToFront() {
    if (hwnd_) SetWindowPos(hwnd_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

bool TForm::Visible() const { return hwnd_ && IsWindowVisible(hwnd_); }

void TForm::Close() {
    bool canClose = true;
    if (OnCloseQuery) OnCloseQuery(this, canClose);
    if (!canClose) return;
    TCloseAction action = TCloseAction::caHide;
    if (OnClose) OnClose(this, action);
    switch (action) {
        case TCloseAction::caHide:
            if (hwnd_) ShowWindow(hwnd_, SW_HIDE);
            break;
        case TCloseAction::caMinimize:
            if (hwnd_) ShowWindow(hwnd_, SW_MINIMIZE);
            break;
        case TCloseAction::caFree: Release(); break;
        case TCloseAction::caNone: break;
    }
}

void TForm::DeleteWhenIdle() {
    if (handlerDepth_ == 0)
        delete this;
    else
        deleteDue_ = true;
}

void TForm::Release() {
    if (releasePending_ || !hwnd_) return;
    releasePending_ = true;
    PostMessageW(hwnd_, ReleaseMessage(), 0, 0);
}

void TForm::DoCreate() {
    try {
        if (OnCreate) OnCreate(this);
    } catch (const Exception& e) {
        Application.ShowException(e, Handle());
    }
}

void TForm::SetMessageHandler(UINT msg, std::function<void(TMessage&)> handler) {
    if (handler)
        handlers_[msg] = std::move(handler);
    else
        handlers_.erase(msg);
}

// Runs on the form's thread, for every message of its window; the system owns what it passes.
LRESULT CALLBACK TForm::WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    CallerScope caller;  // first: it ends after every other local
    if (msg == WM_NCCREATE) {
        auto* created = static_cast<TForm*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
        created->hwnd_ = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
        HoldModuleForWindow(hwnd);  // a host that frees the library keeps it mapped until the window goes
    }
    if (msg == WM_NCDESTROY) ReleaseModuleOfWindow(hwnd);
    auto* form = reinterpret_cast<TForm*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!form) return DefWindowProcW(hwnd, msg, wp, lp);

    FloatingPointScope fp;
    std::shared_ptr<bool> alive = form->alive_;
    ++form->handlerDepth_;
    LRESULT result = 0;
    try {
        result = form->Dispatch(msg, wp, lp);
    } catch (const Exception& e) {
        // Exceptions must not unwind through the system's frames.
        Application.ShowException(e, hwnd);
    } catch (const std::exception& e) {
        Application.ShowException(Exception(Widen(e.what())), hwnd);
    } catch (...) {
    }
    if (!*alive) return result;
    if (--form->handlerDepth_ == 0 && form->deleteDue_) {
        // Cleared first: a derived form's destructor may still send to this window (a child
        // window it destroys), and that message must not delete the form again.
        form->deleteDue_ = false;
        delete form;
    }
    return result;
}

LRESULT TForm::Dispatch(UINT msg, WPARAM wp, LPARAM lp) {
    const HWND hwnd = hwnd_;
    if (msg == WM_NCDESTROY) return WmNcDestroy(wp, lp);
    if (msg == ReleaseMessage()) {
        deleteDue_ = true;
        return 0;
    }
    if (msg == FormSweepMessage()) {
        DropFarGroups();
        return 0;
    }
    if (auto it = handlers_.find(msg); it != handlers_.end()) {
        // A copy: the handler may replace itself.
        auto handler = it->second;
        TMessage m{msg, wp, lp, 0};
        handler(m);
        return m.Result;
    }
    switch (msg) {
        case WM_ERASEBKGND: return 1;
        case WM_PAINT: return WmPaint();
        case WM_PRINTCLIENT: PaintClient(reinterpret_cast<HDC>(wp), 0, 0); return 0;
        case WM_WINDOWPOSCHANGED: return WmWindowPosChanged(wp, lp);
        case WM_SIZE: return WmSize(lp);
        case WM_GETMINMAXINFO: return WmGetMinMaxInfo(lp);
        case WM_CLOSE: Close(); return 0;
        case WM_GETOBJECT: return AccessibleControls().GetObject(wp, lp);
        case WM_DPICHANGED: return DpiChanged(wp, lp);
        case WM_SETTINGCHANGE:
        case WM_SYSCOLORCHANGE: return WmColoursChanged(msg, wp, lp);
        case WM_GETDLGCODE: return DLGC_WANTALLKEYS | DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTTAB;
        case WM_HELP: Help(); return TRUE;
        case WM_VSCROLL: return WmVScroll(wp);
        case WM_MOUSEWHEEL: return WmMouseWheel(wp, lp);
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: return WmButtonDown(lp, msg == WM_LBUTTONDBLCLK);
        case WM_NCLBUTTONDOWN: TakeFocusFromChild(); return DefWindowProcW(hwnd, msg, wp, lp);
        case WM_MOUSEMOVE: return WmMouseMove(wp, lp);
        case WM_MOUSELEAVE: return WmMouseLeave();
        case WM_CHAR:
            if (OnKeyPress) OnKeyPress(static_cast<wchar_t>(wp));
            return 0;
        case WM_LBUTTONUP: return WmButtonUp(lp);
        case WM_CANCELMODE:
        case WM_CAPTURECHANGED: return WmCaptureLost(msg, wp, lp);
        case WM_KEYDOWN: return WmKeyDown(wp, lp);
        default: return DefWindowProcW(hwnd, msg, wp, lp);
    }
}

// Destroyed from outside (DestroyWindow, an owner going away): the object stays, without a
// window, until its owner reacts to OnWindowGone.
LRESULT TForm::WmNcDestroy(WPARAM wp, LPARAM lp) {
    const HWND hwnd = hwnd_;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    hwnd_ = nullptr;
    const LRESULT r = DefWindowProcW(hwnd, WM_NCDESTROY, wp, lp);
    if (OnWindowGone) OnWindowGone(this);
    return r;
}

// The system's colours or its high-contrast setting changed: read again, everything repainted,
// the kept page too.
LRESULT TForm::WmColoursChanged(UINT msg, WPARAM wp, LPARAM lp) {
    RereadHighContrast();
    InvalidatePage();
    return DefWindowProcW(hwnd_, msg, wp, lp);
}

LRESULT TForm::WmWindowPosChanged(WPARAM wp, LPARAM lp) {
    const auto* pos = reinterpret_cast<const WINDOWPOS*>(lp);
    // Nothing was marked while hidden: the page is drawn whole when shown.
    if (pos->flags & SWP_SHOWWINDOW) {
        shown_ = true;
        if (buffer_) buffer_->MarkAllDirty();
    }
    if (pos->flags & SWP_HIDEWINDOW) shown_ = false;
    return DefWindowProcW(hwnd_, WM_WINDOWPOSCHANGED, wp, lp);
}

LRESULT TForm::WmSize(LPARAM lp) {
    if (LOWORD(lp) != clientW_ || HIWORD(lp) != clientH_) DropBuffer();
    clientW_ = LOWORD(lp);
    clientH_ = HIWORD(lp);
    UpdateScrollBar();
    if (OnResize) OnResize();
    return 0;
}

}  // namespace platform

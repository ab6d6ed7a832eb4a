// The form's pixels per inch: its design scaled to them when the window is made, and scaled
// again when the system moves the window to another.
#include "platform/form/form.h"

#include "platform/screen/system_dpi.h"

namespace platform {

void TForm::CreateFontForDpi() {
    HFONT font = CreateFontW(Scale(designFontHeight_), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                             fontName_.c_str());
    if (!font) return;  // the old font stays
    if (measureDC_) {
        DeleteDC(measureDC_);
        measureDC_ = nullptr;
    }
    if (font_) DeleteObject(font_);
    font_ = font;
}

void TForm::ResizeClientForDpi(int designWidth, int designHeight) {
    const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_STYLE));
    const DWORD exStyle = static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_EXSTYLE));
    RECT r{0, 0, Scale(designWidth), Scale(designHeight)};
    // The frame is the system's, drawn at the window's own DPI (the same as the layout's unless
    // a test lays the form out for another).
    AdjustWindowRectForDpi(r, style, exStyle, WindowDpi(hwnd_));
    SetWindowPos(hwnd_, nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (position_ == poScreenCenter) CentreOnMonitor();
}

void TForm::RescaleControls(int oldDpi) {
    // A child not built yet is scaled when it is built.
    ForEachBuilt([](TControl& c) {
        c.ApplyScaledDesign();
        c.ParentChanged();  // labels fit their texts in the new font
    });
    vertScrollBar_.Rescale(dpi_, oldDpi);
    bands_.MarkDirty();
    ++layoutVersion_;
}

LRESULT TForm::DpiChanged(WPARAM wp, LPARAM lp) {
    const int dpi = LOWORD(wp);
    if (dpi > 0 && dpi != dpi_) {
        const int old = dpi_;
        dpi_ = dpi;
        CreateFontForDpi();
        RescaleControls(old);
    }
    // The system's suggestion keeps the window on the monitor at the new size.
    if (const auto* r = reinterpret_cast<const RECT*>(lp)) {
        systemSizing_ = true;
        SetWindowPos(hwnd_, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        systemSizing_ = false;
    }
    UpdateScrollBar();
    // The owner's own sizing (a width for its words) comes before the work area's bounds.
    if (OnDpiChanged) OnDpiChanged();
    if (lp) KeepInWorkArea();
    // Another font: a page of its own.
    DropBuffer();
    InvalidatePage();
    return 0;
}

}  // namespace platform

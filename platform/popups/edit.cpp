#include "platform/popups/edit.h"

#include <commctrl.h>

#include "platform/form/form.h"

namespace platform {

namespace {

constexpr UINT_PTR kSubclassId = 1;
constexpr COLORREF kErrorRed = RGB(255, 0, 0);
constexpr int kFrame = 2;  // the client edge's width, drawn over in red

bool ChangesText(UINT msg) {
    switch (msg) {
        case WM_CHAR:
        case WM_KEYDOWN:
        case WM_PASTE:
        case WM_CUT:
        case WM_CLEAR:
        case WM_UNDO:
        case WM_SETTEXT:
        case EM_REPLACESEL:
        case EM_UNDO: return true;
        default: return false;
    }
}

}  // namespace

TInPlaceEdit::TInPlaceEdit(TForm& form) : form_(form) {}

bool TInPlaceEdit::Made() {
    // Made at the first entry: most panels never open the field, and a window costs their opening.
    if (hwnd_ || !form_.Handle()) return hwnd_ != nullptr;
    TForm& form = form_;
    // Right to left: the text starts at the right, as such a language's fields do.
    const bool rtl = form.RightToLeftReading();
    hwnd_ = CreateWindowExW(WS_EX_CLIENTEDGE | WS_EX_NOPARENTNOTIFY | (rtl ? WS_EX_RTLREADING : 0), L"EDIT", L"",
                            WS_CHILD | WS_CLIPSIBLINGS | ES_AUTOHSCROLL | (rtl ? ES_RIGHT : 0), 0, 0, 10, 10,
                            form.Handle(), nullptr, nullptr, nullptr);
    if (!hwnd_) return false;
    // The form's font, in a copy of the field's own: the form may go first.
    LOGFONTW lf{};
    if (form.Font() && GetObjectW(form.Font(), sizeof lf, &lf)) font_ = CreateFontIndirectW(&lf);
    if (font_) SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    SetWindowSubclass(hwnd_, &TInPlaceEdit::Proc, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
    tip_ = std::make_unique<TToolTip>(form.Handle(), true, TTipReading{form.Mirrored(), rtl});
    return true;
}

TInPlaceEdit::~TInPlaceEdit() {
    tip_.reset();
    if (hwnd_ && IsWindow(hwnd_)) {
        RemoveWindowSubclass(hwnd_, &TInPlaceEdit::Proc, kSubclassId);
        DestroyWindow(hwnd_);
    }
    if (font_) DeleteObject(font_);
}

std::wstring TInPlaceEdit::Text() const {
    if (!hwnd_) return {};
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(hwnd_)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(hwnd_, text.data(), static_cast<int>(text.size()))));
    return text;
}

void TInPlaceEdit::Open(const RECT& client, const std::wstring& text) {
    if (!Made()) return;
    SetError(L"");
    SetWindowTextW(hwnd_, text.c_str());
    SetWindowPos(hwnd_, HWND_TOP, client.left, client.top, client.right - client.left, client.bottom - client.top,
                 SWP_SHOWWINDOW);
    SendMessageW(hwnd_, EM_SETSEL, 0, -1);
    open_ = true;
    SetFocus(hwnd_);
}

void TInPlaceEdit::Close() {
    if (!open_) return;
    // Cleared first: hiding a focused field takes its focus, which must not cancel again.
    open_ = false;
    SetError(L"");
    ShowWindow(hwnd_, SW_HIDE);
    if (form_.Handle() && (GetFocus() == hwnd_ || GetFocus() == nullptr)) SetFocus(form_.Handle());
}

void TInPlaceEdit::Cancel() {
    if (!open_) return;
    Close();
    if (OnCancel) OnCancel();
}

void TInPlaceEdit::SetError(const std::wstring& reason) {
    const bool changed = reason.empty() != error_.empty();
    error_ = reason;
    if (!hwnd_) return;
    if (reason.empty()) {
        tip_->Hide();
    } else {
        RECT r;
        GetWindowRect(hwnd_, &r);
        tip_->UseFont(form_.Font());
        tip_->Show(POINT{r.left + (r.right - r.left) / 2, r.bottom}, reason);
    }
    if (changed) RedrawWindow(hwnd_, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
}

void TInPlaceEdit::DrawErrorFrame(HDC dc) {
    RECT r;
    GetWindowRect(hwnd_, &r);
    OffsetRect(&r, -r.left, -r.top);
    HBRUSH red = CreateSolidBrush(kErrorRed);
    for (int k = 0; k < kFrame; ++k) {
        FrameRect(dc, &r, red);
        InflateRect(&r, -1, -1);
    }
    DeleteObject(red);
}

LRESULT CALLBACK TInPlaceEdit::Proc(HWND, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR self) {
    return reinterpret_cast<TInPlaceEdit*>(self)->OnMessage(msg, wp, lp);
}

LRESULT TInPlaceEdit::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_KEYDOWN:
            if (wp == VK_RETURN) {
                if (open_ && OnAccept) OnAccept(Text());
                return 0;
            }
            if (wp == VK_ESCAPE) {
                Cancel();
                return 0;
            }
            // The form's own keys work from the field over it too.
            if (form_.IsShortcut(static_cast<UINT>(wp))) return SendMessageW(form_.Handle(), WM_KEYDOWN, wp, lp);
            break;
        case WM_CHAR:
            // Enter, Escape and Tab have done their work (or none) as keys; a field beeps at them.
            if (wp == L'\r' || wp == 0x1B || wp == L'\t') return 0;
            break;
        case WM_KILLFOCUS: {
            const LRESULT r = DefSubclassProc(hwnd_, msg, wp, lp);
            Cancel();
            return r;
        }
        case WM_MOUSEWHEEL: return 0;  // the form below must not scroll away from the field
        case WM_NCPAINT: {
            const LRESULT r = DefSubclassProc(hwnd_, msg, wp, lp);
            if (!error_.empty()) {
                HDC dc = GetWindowDC(hwnd_);
                DrawErrorFrame(dc);
                ReleaseDC(hwnd_, dc);
            }
            return r;
        }
        case WM_PRINT: {
            // The default printing may leave the picture's origin and clipping on the client area.
            const HDC dc = reinterpret_cast<HDC>(wp);
            const int saved = SaveDC(dc);
            const LRESULT r = DefSubclassProc(hwnd_, msg, wp, lp);
            RestoreDC(dc, saved);
            if (!error_.empty() && (lp & PRF_NONCLIENT)) DrawErrorFrame(dc);
            return r;
        }
        default: break;
    }
    if (error_.empty() || !ChangesText(msg)) return DefSubclassProc(hwnd_, msg, wp, lp);
    const std::wstring before = Text();
    const LRESULT r = DefSubclassProc(hwnd_, msg, wp, lp);
    if (open_ && OnChangeWhileRefused) {
        const std::wstring after = Text();
        if (after != before) OnChangeWhileRefused(after);
    }
    return r;
}

}  // namespace platform

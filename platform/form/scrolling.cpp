// The form's scrolling: the system's scroll bar kept in step, the scroll messages, the wheel and
// the scroll keys.
#include "platform/form/form.h"

#include <windowsx.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "platform/form/back_buffer.h"

namespace platform {

namespace {

constexpr int kLineStep = 8;       // pixels per scroll line (arrow keys, scroll-bar arrows)

}  // namespace

void TForm::ScrollChanged(bool moved) {
    UpdateScrollBar();
    if (moved && hwnd_) ScrollPage();
}

// The window's pixels and the kept page move together, and only the strip that came into view is
// drawn; anything else pending (a paint not yet made, a field's child window) draws it all.
void TForm::ScrollPage() {
    const int dy = pageTop_ - vertScrollBar_.Position();
    // A child window shown over the page (a field) would move with the pixels; hidden ones show none.
    HWND child = GetWindow(hwnd_, GW_CHILD);
    while (child && !IsWindowVisible(child)) child = GetWindow(child, GW_HWNDNEXT);
    RECT pending;
    const bool quiet = buffer_ && !buffer_->Dirty() && shown_ && clientH_ > 0 && std::abs(dy) < clientH_ &&
                       child == nullptr && !GetUpdateRect(hwnd_, &pending, FALSE);
    if (!quiet) {
        InvalidatePage();
        return;
    }
    const RECT page{0, 0, clientW_, clientH_};
    ScrollWindowEx(hwnd_, 0, dy, &page, &page, nullptr, nullptr, SW_INVALIDATE);
    buffer_->Scroll(dy, page);
    pageTop_ = vertScrollBar_.Position();
}

void TForm::UpdateScrollBar() {
    if (!hwnd_ || updatingScroll_) return;
    updatingScroll_ = true;
    auto& sb = vertScrollBar_;
    if (sb.ClampToPage()) InvalidatePage();
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = 0;
    si.nMax = std::max(sb.Range() - 1, 0);
    si.nPage = static_cast<UINT>(std::max(clientH_, 0));
    si.nPos = sb.Position();
    // The bar hides itself when the page covers the whole range. Set again only when it changed:
    // the system draws the bar anew at each setting (a resize sets the same values again).
    if (si.nMax != shownScroll_.nMax || si.nPage != shownScroll_.nPage || si.nPos != shownScroll_.nPos) {
        SetScrollInfo(hwnd_, SB_VERT, &si, TRUE);
        shownScroll_ = si;
    }
    updatingScroll_ = false;
}

void TForm::ScrollInView(TControl* control) {
    if (!control || control->parent_ != this) return;
    int pos = vertScrollBar_.Position();
    int top = control->top_, bottom = control->top_ + control->height_;
    if (bottom > pos + clientH_) pos = bottom - clientH_;
    if (top < pos) pos = top;
    vertScrollBar_.SetPosition(pos);
}

LRESULT TForm::WmVScroll(WPARAM wp) {
    auto& sb = vertScrollBar_;
    int pos = sb.Position();
    switch (LOWORD(wp)) {
        case SB_LINEUP: pos -= kLineStep; break;
        case SB_LINEDOWN: pos += kLineStep; break;
        case SB_PAGEUP: pos -= clientH_; break;
        case SB_PAGEDOWN: pos += clientH_; break;
        case SB_TOP: pos = 0; break;
        case SB_BOTTOM: pos = sb.Range(); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: {
            SCROLLINFO si{};
            si.cbSize = sizeof si;
            si.fMask = SIF_TRACKPOS;
            GetScrollInfo(hwnd_, SB_VERT, &si);
            pos = si.nTrackPos;
            break;
        }
        default: break;
    }
    sb.SetPosition(pos);
    return 0;
}

// The control under the pointer takes the wheel first; else the form scrolls by the system's
// lines (or a page).
LRESULT TForm::WmMouseWheel(WPARAM wp, LPARAM lp) {
    auto& sb = vertScrollBar_;
    const int delta = GET_WHEEL_DELTA_WPARAM(wp);
    POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    ScreenToClient(hwnd_, &pt);
    TControl* c = ControlAt(pt.x, pt.y + sb.Position());
    if (c && c->Enabled() && c->MouseWheel(delta)) return 0;
    UINT lines = 3;
    SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
    if (lines == WHEEL_PAGESCROLL)
        sb.SetPosition(sb.Position() - (delta > 0 ? clientH_ : -clientH_));
    else
        sb.SetPosition(sb.Position() - delta * static_cast<int>(lines) * kLineStep / WHEEL_DELTA);
    return 0;
}

bool TForm::ScrollKey(UINT vk, bool repeated) {
    auto& sb = vertScrollBar_;
    switch (vk) {
        case VK_UP: sb.SetPosition(sb.Position() - kLineStep); return true;
        case VK_DOWN: sb.SetPosition(sb.Position() + kLineStep); return true;
        case VK_PRIOR:
        case VK_NEXT: {
            // Held, a page key goes a quarter page further at each repeat, so that crossing a
            // long form takes seconds rather than minutes; each press starts at one page.
            pageRepeats_ = repeated && pageRepeats_ >= 0 ? pageRepeats_ + 1 : 0;
            const long long step = static_cast<long long>(clientH_) * (4 + std::min(pageRepeats_, 1 << 20)) / 4;
            const long long to = sb.Position() + (vk == VK_NEXT ? step : -step);
            sb.SetPosition(static_cast<int>(std::clamp<long long>(to, INT_MIN, INT_MAX)));
            FocusAfterPage(vk == VK_NEXT, false);
            return true;
        }
        case VK_HOME: sb.SetPosition(0); return true;
        case VK_END: sb.SetPosition(sb.Range()); return true;
        default: return false;
    }
}

}  // namespace platform

// The form's size as its user and its words ask: the smallest size it may be given, a width that
// shows its caption whole, its children moved as groups (columns), and the focus a page key or a
// jump to an end leaves, as in a list.
#include "platform/form/form.h"

#include <algorithm>

#include "platform/screen/system_dpi.h"

namespace platform {

namespace {

RECT WorkAreaOf(HWND hwnd) {
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    if (GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &mi)) return mi.rcWork;
    return RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

}  // namespace

void TForm::SetMinimumClientSize(int width, int height) {
    minClientW_ = std::max(width, 0);
    minClientH_ = std::max(height, 0);
}

LRESULT TForm::WmGetMinMaxInfo(LPARAM lp) {
    auto* info = reinterpret_cast<MINMAXINFO*>(lp);
    if (!info || !hwnd_ || systemSizing_ || (minClientW_ == 0 && minClientH_ == 0)) return DefWindowProcW(hwnd_, WM_GETMINMAXINFO, 0, lp);
    const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_STYLE));
    const DWORD exStyle = static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_EXSTYLE));
    RECT r{0, 0, Scale(minClientW_), Scale(minClientH_)};
    AdjustWindowRectForDpi(r, style, exStyle, WindowDpi(hwnd_));
    const RECT work = WorkAreaOf(hwnd_);
    // Never more than the work area: a design taller than the screen opens shortened and scrolls.
    const LONG w = std::min(r.right - r.left, work.right - work.left);
    const LONG h = std::min(r.bottom - r.top, work.bottom - work.top);
    info->ptMinTrackSize.x = std::max(info->ptMinTrackSize.x, w);
    info->ptMinTrackSize.y = std::max(info->ptMinTrackSize.y, h);
    return 0;
}

int TForm::ClientWidthForCaption(std::wstring_view text) const {
    if (!hwnd_) return 0;
    const int dpi = WindowDpi(hwnd_);
    const LOGFONTW lf = CaptionFontAt(dpi);
    HFONT font = CreateFontIndirectW(&lf);
    HDC dc = GetDC(hwnd_);
    SIZE s{0, 0};
    if (dc) {
        HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
        GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &s);
        if (old) SelectObject(dc, old);
        ReleaseDC(hwnd_, dc);
    }
    if (font) DeleteObject(font);
    // The caption bar spans the client width (the frame lies outside both): beside the text, the
    // small icon with its gap, the close box, and the edges the system leaves around each.
    const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_STYLE));
    int beside = 4 * SystemMetricAt(SM_CXEDGE, dpi) + MulDiv(6, dpi, 96);
    if (style & WS_SYSMENU) beside += SystemMetricAt(SM_CXSMICON, dpi) + 2 + SystemMetricAt(SM_CXSIZE, dpi);
    return s.cx + beside;
}

void TForm::WidenClientTo(int width) {
    if (!hwnd_) return;
    // The scroll bar, where it shows, stands inside the width asked for, as inside the design's.
    const bool bar = (GetWindowLongPtrW(hwnd_, GWL_STYLE) & WS_VSCROLL) != 0;
    const int inner = clientW_ + (bar ? SystemMetricAt(SM_CXVSCROLL, WindowDpi(hwnd_)) : 0);
    if (width <= inner) return;
    RECT w;
    GetWindowRect(hwnd_, &w);
    const RECT work = WorkAreaOf(hwnd_);
    const int newWidth = std::min<int>(w.right - w.left + (width - inner), work.right - work.left);
    int left = w.left;
    if (position_ == poScreenCenter) left -= (newWidth - (w.right - w.left)) / 2;
    left = std::clamp<int>(left, work.left, work.right - newWidth);
    SetWindowPos(hwnd_, nullptr, left, w.top, newWidth, w.bottom - w.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::MoveGroups(const std::function<POINT(uint32_t group)>& by) {
    for (auto [list, built] : {std::pair{&leading_, &builtLeading_}, std::pair{&trailing_, &builtTrailing_}}) {
        for (TChild& e : *list) {
            if (e.group & kBuilt) continue;
            const POINT d = by(e.group & kGroup);
            e.top += d.y;
            e.left = static_cast<int16_t>(std::clamp<int>(e.left + d.x, 0, INT16_MAX));
        }
        for (auto& [index, control] : *built) {
            const POINT d = by((*list)[index].group & kGroup);
            if (d.x == 0 && d.y == 0) continue;
            OffsetRect(&control->design_, d.x, d.y);
            control->ApplyScaledDesign();
        }
    }
    bands_.MarkDirty();
    ++layoutVersion_;
    InvalidatePage();
}

namespace {

// Design order: by group, then within a group top to bottom and left to right (the On/Off button
// before the run LED beside it).
struct TOrderKey {
    uint32_t group;
    long top, left;
    bool Before(const TOrderKey& o) const {
        if (group != o.group) return group < o.group;
        if (top != o.top) return top < o.top;
        return left < o.left;
    }
};

}  // namespace

TControl* TForm::FocusableInView(bool last) const {
    const long long top = vertScrollBar_.Position(), bottom = top + clientH_;
    std::vector<uint32_t> hits;
    Candidates(top, bottom, hits);
    long best = -1;
    TOrderKey bestKey{};
    for (uint32_t i : hits) {
        const TControl* built = BuiltAt(i);
        if (built ? !built->CanFocus() || !built->Enabled() : !(Entry(i).group & kFocusable)) continue;
        const RECT r = ChildRect(i);
        if (r.top < top || r.bottom > bottom || r.left >= clientW_) continue;
        const TOrderKey key{Entry(i).group & kGroup, r.top, r.left};
        if (best < 0 || (last ? bestKey.Before(key) : key.Before(bestKey))) {
            best = static_cast<long>(i);
            bestKey = key;
        }
    }
    return best < 0 ? nullptr : At(static_cast<uint32_t>(best));
}

TControl* TForm::FocusableAtEnd(bool last) const {
    long best = -1;
    TOrderKey bestKey{};
    const auto n = static_cast<uint32_t>(leading_.size());
    for (auto [list, base] : {std::pair{&leading_, 0u}, std::pair{&trailing_, n}}) {
        const auto size = static_cast<long>(list->size());
        long endGroup = -1;  // each list is in group order: only the first focusable group from that end
        for (long k = 0; k < size; ++k) {
            const uint32_t i = base + static_cast<uint32_t>(last ? size - 1 - k : k);
            const uint32_t group = Entry(i).group & kGroup;
            if (endGroup >= 0 && group != static_cast<uint32_t>(endGroup)) break;
            const TControl* built = BuiltAt(i);
            if (built ? !built->CanFocus() || !built->Enabled() : !(Entry(i).group & kFocusable)) continue;
            endGroup = group;
            const RECT r = ChildRect(i);
            const TOrderKey key{group, r.top, r.left};
            if (best < 0 || (last ? bestKey.Before(key) : key.Before(bestKey))) {
                best = static_cast<long>(i);
                bestKey = key;
            }
        }
    }
    return best < 0 ? nullptr : At(static_cast<uint32_t>(best));
}

void TForm::FocusAfterPage(bool last, bool wholeForm) {
    if (TControl* c = wholeForm ? FocusableAtEnd(last) : FocusableInView(last)) SetFocusedControl(c);
}

}  // namespace platform

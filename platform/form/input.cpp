// The form's input messages: presses, pointer moves and leaves, capture, keys, Tab and F1.
#include "platform/form/form.h"

#include <windowsx.h>

#include "platform/form/accessible_controls.h"
#include "platform/module/application.h"

namespace platform {

void TForm::FocusNext(bool backwards) {
    // In the order the eye reads the form, as its accessible objects are: every child that
    // takes the focus, top to bottom, then left to right.
    TAccessibleControls& tree = AccessibleControls();
    const long n = tree.ChildCount();
    const long cur = focused_ ? tree.ChildId(*focused_) - 1 : -1;
    for (long step = 1; step <= n; ++step) {
        const long k = cur < 0 ? (backwards ? n - step : step - 1) : ((cur + (backwards ? -step : step)) % n + n) % n;
        if (TControl* c = tree.Child(k + 1); c && c->CanFocus() && c->Enabled()) {
            SetFocusedControl(c);
            return;
        }
    }
}

// A press anywhere on the form ends the editing in a child window (a field over a control).
void TForm::TakeFocusFromChild() {
    HWND focus = GetFocus();
    if (focus != hwnd_ && focus != nullptr && IsChild(hwnd_, focus)) SetFocus(hwnd_);
}

void TForm::NoteHover(TControl* control, const POINT* pointerAt) {
    if (!trackingLeave_ && pointerAt != nullptr) {
        // Only where the pointer really is: a move sent by a program elsewhere would have the
        // system report a leave at once.
        POINT cursor;
        GetCursorPos(&cursor);
        ScreenToClient(hwnd_, &cursor);
        if (cursor.x == pointerAt->x && cursor.y == pointerAt->y) {
            TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, hwnd_, 0};
            trackingLeave_ = TrackMouseEvent(&tme) != FALSE;
        }
    }
    if (control == hovered_) return;
    hovered_ = control;
    if (OnMouseOver) OnMouseOver(control);
}

void TForm::Help() {
    bool callHelp = true;
    bool run = OnHelp ? OnHelp(HELP_CONTEXT, helpContext_, callHelp) : true;
    if (run && callHelp) Application.HelpContext(helpContext_);
}

LRESULT TForm::WmButtonDown(LPARAM lp, bool doubleClick) {
    const HWND hwnd = hwnd_;
    TakeFocusFromChild();
    int x = GET_X_LPARAM(lp), y = GET_Y_LPARAM(lp) + vertScrollBar_.Position();
    TControl* c = ControlAt(x, y);
    if (!c || !c->Enabled()) return 0;
    if (c->CanFocus()) SetFocusedControl(c);
    captured_ = c;
    SetCapture(hwnd);
    // The second press of a double click is a press as well, then a double click.
    c->MouseDown(x - c->left_, y - c->top_);
    if (OnControlPress) OnControlPress(*c, doubleClick);
    return 0;
}

LRESULT TForm::WmMouseMove(WPARAM wp, LPARAM lp) {
    int x = GET_X_LPARAM(lp), y = GET_Y_LPARAM(lp) + vertScrollBar_.Position();
    TControl* over = ControlAt(x, y);
    if (TControl* c = captured_ ? captured_ : over)
        c->MouseMove(x - c->left_, y - c->top_, captured_ && (wp & MK_LBUTTON));
    const POINT at{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    NoteHover(over, &at);
    return 0;
}

LRESULT TForm::WmMouseLeave() {
    trackingLeave_ = false;
    NoteHover(nullptr, nullptr);
    return 0;
}

LRESULT TForm::WmButtonUp(LPARAM lp) {
    const HWND hwnd = hwnd_;
    TControl* c = captured_;
    captured_ = nullptr;
    if (GetCapture() == hwnd) ReleaseCapture();
    if (c) {
        int x = GET_X_LPARAM(lp), y = GET_Y_LPARAM(lp) + vertScrollBar_.Position();
        c->MouseUp(x - c->left_, y - c->top_);
    }
    return 0;
}

// Capture taken away mid-press: the press ends outside, so that nothing is clicked.
LRESULT TForm::WmCaptureLost(UINT msg, WPARAM wp, LPARAM lp) {
    const HWND hwnd = hwnd_;
    if (captured_ && (msg == WM_CANCELMODE || reinterpret_cast<HWND>(lp) != hwnd)) {
        TControl* c = captured_;
        captured_ = nullptr;
        c->MouseUp(-1, -1);
        if (msg == WM_CANCELMODE && GetCapture() == hwnd) ReleaseCapture();
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

// Tab, F1 and the shortcuts are the form's; then the focused control, the owner, and the form's
// scroll keys have a key in turn.
LRESULT TForm::WmKeyDown(WPARAM wp, LPARAM lp) {
    const HWND hwnd = hwnd_;
    const UINT vk = static_cast<UINT>(wp);
    if (vk == VK_TAB) {
        FocusNext(GetKeyState(VK_SHIFT) < 0);
        return 0;
    }
    if (vk == VK_F1) {
        Help();
        return 0;
    }
    // A held key repeats key-downs; a toggle happens once per press.
    const bool repeated = (lp & (1 << 30)) != 0;
    // The ends of the form, as in a list, whatever control has the focus.
    if ((vk == VK_HOME || vk == VK_END) && GetKeyState(VK_CONTROL) < 0) {
        vertScrollBar_.SetPosition(vk == VK_HOME ? 0 : vertScrollBar_.Range());
        FocusAfterPage(vk == VK_END, true);
        return 0;
    }
    // A held page key the form was scrolling goes on scrolling past the controls it focuses.
    if ((vk == VK_PRIOR || vk == VK_NEXT) && repeated && pageRepeats_ >= 0 && ScrollKey(vk, true)) return 0;
    pageRepeats_ = -1;
    for (const TShortcut& s : shortcuts_) {
        if (s.Key != vk) continue;
        if (!repeated && s.Control->Enabled()) s.Control->DoAccessAction();
        return 0;
    }
    if ((vk == VK_SPACE || vk == VK_RETURN) && repeated) return 0;
    if (focused_ && focused_->Enabled() && focused_->KeyDown(vk)) return 0;
    if (OnKeyDown && OnKeyDown(vk)) return 0;
    if (ScrollKey(vk, repeated)) return 0;
    return DefWindowProcW(hwnd, WM_KEYDOWN, wp, lp);
}

}  // namespace platform

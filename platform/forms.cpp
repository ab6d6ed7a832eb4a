/*
 * Runs a form as one system window whose controls are plain objects drawn by the form. WndProc
 * finds the object behind the window and hands each message to Dispatch, which tries the
 * registered handlers before the built-in ones. Mouse, paint and scroll code shares one coordinate
 * rule: content y is client y plus the scroll position. Control lookups go through a lazily
 * rebuilt index of vertical extents, so whatever changes a top, a height or the order must mark it
 * dirty. Deletion waits until no message is being handled, tracked by handlerDepth_, deleteDue_
 * and the shared alive_ flag.
 */
#include "platform/forms.h"

#include <windowsx.h>

#include <algorithm>

#include "platform/accessible.h"
#include "platform/application.h"
#include "platform/entry.h"
#include "platform/sysutils.h"

namespace platform {

namespace {

constexpr wchar_t kClassName[] = L"VarnodeltPlatformForm";
constexpr int kLineStep = 8;       // pixels per scroll line (arrow keys, scroll-bar arrows)

// The class lives as long as the module: a plug-in unloaded and loaded again must not find a
// class whose window procedure points into the unloaded image.
struct FormClass {
    // Initialised ahead of the constructor body, which registers the class under it; unregistering
    // needs the same instance again.
    HINSTANCE instance = ThisModule();
    ATOM atom = 0;
    FormClass(WNDPROC proc) {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = proc;
        wc.hInstance = instance;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = kClassName;
        atom = RegisterClassExW(&wc);
    }
    ~FormClass() {
        // A zero atom means the registration failed, so there is nothing to take back.
        if (atom) UnregisterClassW(kClassName, instance);
    }
};

// The system picks the number at run time and keeps it apart from the WM_USER and WM_APP ranges.
// It is therefore no constant, and Dispatch compares it in an if instead of a case.
UINT ReleaseMessage() {
    static const UINT msg = RegisterWindowMessageW(L"VarnodeltPlatformFormRelease");
    return msg;
}

// Converts UTF-8 in two calls, the first only to learn the length. A length of -1 makes the count
// include the terminator: "abc" gives n = 4 and a string of 3, and the second call writes its
// final zero onto the string's own terminator. Empty input (n = 1) and a failed conversion (n = 0)
// both give an empty string.
std::wstring Widen(const char* s) {
    int n = MultiByteToWideChar(CP_UTF8, 0, s, -1, nullptr, 0);
    std::wstring out(n > 0 ? n - 1 : 0, L'\0');
    if (n > 1) MultiByteToWideChar(CP_UTF8, 0, s, -1, out.data(), n);
    return out;
}

// The full monitor rectangle, task bar included, of the main form's monitor or else of the primary
// one. If the system can't describe the monitor, the primary screen's size at origin 0, 0 stands
// in.
RECT MonitorRect() {
    HMONITOR mon = Application.MainFormHandle
                       ? MonitorFromWindow(Application.MainFormHandle, MONITOR_DEFAULTTOPRIMARY)
                       : MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    if (!GetMonitorInfoW(mon, &mi)) return RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    return mi.rcMonitor;
}

}  // namespace

// An off-screen canvas in the form's font, drawn into and then copied in one blit. Kept for the
// form's life: making a bitmap per paint costs more than the paint of a few controls.
struct TForm::PaintBuffer {
    int w, h;
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ oldBitmap, oldFont;
    // A bitmap that could not be made stays null here; BufferFor checks for that and discards the
    // whole object. Without a form font the stock GUI font is selected.
    PaintBuffer(int width, int height, HFONT font) : w(width), h(height), dc(CreateCompatibleDC(nullptr)) {
        void* bits = nullptr;
        bitmap = CreateTopDownDib(dc, w, h, &bits);
        oldBitmap = SelectObject(dc, bitmap);
        oldFont = SelectObject(dc, font ? font : GetStockObject(DEFAULT_GUI_FONT));
    }
    // GDI does not delete a bitmap that is still selected into a DC, so the original objects go
    // back in first. The font is only deselected, since it belongs to the form.
    ~PaintBuffer() {
        SelectObject(dc, oldFont);
        SelectObject(dc, oldBitmap);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    // A copy would delete the same DC and bitmap a second time.
    PaintBuffer(const PaintBuffer&) = delete;
    PaintBuffer& operator=(const PaintBuffer&) = delete;
};

// ---- TControlScrollBar ----

void TControlScrollBar::SetRange(int v) {
    if (v < 0) v = 0;
    // Kept in 96-per-inch units and set before the early return, so it is right for the present
    // DPI even if the pixel value is unchanged: 450 at 144 per inch is stored as 300.
    designRange_ = MulDiv(v, 96, form_.dpi_);
    if (v == range_) return;
    range_ = v;
    // A shorter range can leave the position past the last page; UpdateScrollBar pulls it back.
    form_.UpdateScrollBar();
}

// Accepts any value and limits it to the last full page, so callers can pass positions out of
// range. With a range of 1000 and a client height of 300, a request for 1000 ends at 700; if the
// content fits the page, the position is 0.
void TControlScrollBar::SetPosition(int v) {
    int maxPos = std::max(0, range_ - form_.clientH_);
    v = std::clamp(v, 0, maxPos);
    if (v == position_) return;
    position_ = v;
    form_.UpdateScrollBar();
    if (form_.hwnd_) InvalidateRect(form_.hwnd_, nullptr, FALSE);
}

// Agrees with the system's bar, which hides once the page covers the range: content of 300 in a
// client height of 300 needs no bar, 301 does.
bool TControlScrollBar::Visible() const { return range_ > form_.clientH_; }

// ---- TForm ----

TForm::TForm(const TFormDesign& design)
    : caption_(design.Caption),
      color_(design.Color),
      helpContext_(design.HelpContext),
      position_(design.Position) {
    designFontHeight_ = design.FontHeight;
    fontName_ = design.FontName;
    // Registered when the first form is made and shared by later ones.
    static FormClass formClass(&TForm::WndProc);

    // WS_CLIPCHILDREN keeps the form's blits off its child windows. WS_VISIBLE is left out, so the
    // window stays hidden until Show.
    DWORD style = WS_CAPTION | WS_CLIPCHILDREN;
    if (design.SystemMenu) style |= WS_SYSMENU;
    DWORD exStyle = 0;
    if (design.BorderStyle == bsDialog)
        exStyle |= WS_EX_DLGMODALFRAME;
    else
        style |= WS_THICKFRAME;
    if (design.FormStyle == fsStayOnTop) exStyle |= WS_EX_TOPMOST;

    // The design gives the client size, and the call grows the rectangle outwards by the frame.
    // Its left and top become negative, hence the subtraction for the outer size.
    RECT r{0, 0, design.ClientWidth, design.ClientHeight};
    AdjustWindowRectEx(&r, style, FALSE, exStyle);
    int w = r.right - r.left, h = r.bottom - r.top;
    int x = design.Left, y = design.Top;
    if (position_ == poScreenCenter) {
        // The monitor's own left and top are added because a second monitor does not start at 0:
        // one from 1920 to 3840 puts a window 600 wide at 1920 + 660 = 2580.
        RECT m = MonitorRect();
        x = m.left + (m.right - m.left - w) / 2;
        y = m.top + (m.bottom - m.top - h) / 2;
    }

    // `this` travels in the creation data to WM_NCCREATE, where WndProc links window and object.
    // Messages thus reach Dispatch while this constructor is still running, with dpi_ and the
    // fonts not yet set up. Application.Handle becomes the owner, as the style has no WS_CHILD.
    CreateWindowExW(exStyle, kClassName, caption_.c_str(), style, x, y, w, h, Application.Handle, nullptr,
                    formClass.instance, this);
    // The returned handle is not needed: WM_NCCREATE has set hwnd_, and WM_NCDESTROY clears it
    // again if the window goes during its creation.
    if (!hwnd_) throw Exception(L"The form's window could not be created");
    dpi_ = design.PixelsPerInch > 0 ? design.PixelsPerInch : WindowDpi(hwnd_);
    CreateFontForDpi();
    if (dpi_ != 96) ResizeClientForDpi(design.ClientWidth, design.ClientHeight);
    RECT client;
    // Read back because the system may have limited the requested size. A client rectangle starts
    // at 0, 0, so right and bottom are its width and height.
    GetClientRect(hwnd_, &client);
    clientW_ = client.right;
    clientH_ = client.bottom;

    if (design.IconName) {
        // Loaded without LR_SHARED, so the form owns both icons. WM_SETICON does not take them
        // over; the destructor destroys them after the window is gone.
        icon_ = static_cast<HICON>(LoadImageW(design.IconModule, design.IconName, IMAGE_ICON, 32, 32, 0));
        iconSmall_ = static_cast<HICON>(LoadImageW(design.IconModule, design.IconName, IMAGE_ICON,
                                                   GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
        if (icon_) SendMessageW(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
        if (iconSmall_) SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(iconSmall_));
    }
}

// Clearing *alive_ tells a WndProc call still on the stack that the object is gone; it holds its
// own reference to the flag. The rest goes in order of dependence: accessibility, window,
// controls, then the DCs ahead of the font selected in them.
TForm::~TForm() {
    *alive_ = false;
    // From here ChildGone and ChildAccessChanged do nothing. Otherwise each dying control would
    // make Forget erase from the very list being cleared, and a late change would create the
    // accessible object anew.
    destroying_ = true;
    // Clients still holding the form's accessible object find it disconnected.
    access_.reset();
    if (hwnd_) {
        // From here on the window procedure finds no object: late messages go to the default.
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        // hwnd_ is cleared before the call, so code that runs during the destruction and tests it
        // finds no window.
        HWND h = hwnd_;
        hwnd_ = nullptr;
        DestroyWindow(h);
    }
    focused_ = captured_ = nullptr;
    leading_.clear();
    trailing_.clear();
    // The buffer's DC and measureDC_ both have font_ selected, so they go before the font is
    // deleted.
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
    // Nothing is erased (FALSE): the next paint fills its background with the new colour in
    // BufferFor.
    if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

// Asks the system instead of using clientW_, and gives 0 once the window is gone.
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

int TForm::ControlCount() const { return static_cast<int>(leading_.size() + trailing_.size()); }

TControl* TForm::Controls(int p) const {
    if (p < 0 || p >= ControlCount()) throw ERangeError();
    return At(static_cast<uint32_t>(p));
}

// Joins both lists into one order, the leading controls first: with 3 of them, order 3 is
// trailing_[0]. The same order decides overlap, as later controls are drawn on top. The caller
// keeps `order` below ControlCount(); the public Controls checks it first.
TControl* TForm::At(uint32_t order) const {
    return order < leading_.size() ? leading_[order].get() : trailing_[order - leading_.size()].get();
}

// Takes ownership and ignores null. The raw pointer is taken first because the move empties
// `control`. The control is in its list with its parent set before it is scaled or told of the
// parent, so calls it makes back to the form find it in place.
void TForm::Adopt(std::unique_ptr<TControl> control) {
    if (!control) return;
    TControl* c = control.get();
    c->parent_ = this;
    (c->OrderedAfterWindowless() ? trailing_ : leading_).push_back(std::move(control));
    bands_.MarkDirty();
    ++layoutVersion_;
    // Its bounds so far were at 96 pixels per inch.
    if (dpi_ != 96) c->ApplyScaledDesign();
    c->ParentChanged();
    c->Invalidate();
}

void TForm::ChildBoundsChanged(bool moved, bool vertical) {
    if (moved) ++layoutVersion_;
    // The index holds only tops and heights, so a purely horizontal move leaves it valid and
    // spares a rebuild.
    if (vertical) bands_.MarkDirty();
}

void TForm::ChildAccessChanged(TControl& child, TAccessChange what) {
    if (!destroying_) Accessibility().Changed(child, what);
}

void TForm::ChildGone(TControl& child) {
    if (!destroying_) Forget(&child);
}

// Drops the form's references to a control that is being destroyed: its list entry, focus,
// capture, hover and accessible object. The area it covered is repainted, and its parent is
// cleared last.
void TForm::Forget(TControl* control) {
    // Runs from the control's destructor: no virtual call on it any more.
    for (auto* list : {&leading_, &trailing_}) {
        auto it = std::find_if(list->rbegin(), list->rend(), [&](const auto& p) { return p.get() == control; });
        if (it != list->rend()) {
            // Gives up ownership without deleting, as the control is already inside its
            // destructor; erasing the entry alone would delete it again.
            it->release();
            // A reverse iterator's base is one past its element: for index 2, it.base() is index 3
            // and std::next(it).base() is index 2, the entry to erase.
            list->erase(std::next(it).base());
            break;
        }
    }
    if (focused_ == control) focused_ = nullptr;
    if (captured_ == control) captured_ = nullptr;
    if (hovered_ == control) hovered_ = nullptr;
    bands_.MarkDirty();
    ++layoutVersion_;
    if (access_) access_->Forget(*control);
    InvalidateContent(control->BoundsRect());
    control->parent_ = nullptr;
}

// Lists the controls that may touch the rows from top to bottom, in content coordinates. The index
// is rebuilt only here, so a run of moves costs one rebuild at the next query. Callers still test
// exact bounds, and they rely on ascending order: painting runs forwards, hit testing backwards.
void TForm::Candidates(long long top, long long bottom, std::vector<uint32_t>& out) const {
    if (bands_.Dirty())
        bands_.Rebuild(static_cast<uint32_t>(ControlCount()), [this](uint32_t i) {
            const TControl* c = At(i);
            return TBandExtent{c->top_, c->height_};
        });
    bands_.Candidates(top, bottom, out);
}

// Finds the topmost control at a content point by walking backwards from the one drawn last. Right
// and bottom edges are outside: left 10 and width 20 cover 10 to 29. Disabled controls are found
// too, so callers check Enabled themselves.
TControl* TForm::ControlAt(int contentX, int contentY) const {
    std::vector<uint32_t> hits;
    // One row of pixels, widened first so that adding 1 can't overflow.
    Candidates(contentY, static_cast<long long>(contentY) + 1, hits);
    for (auto it = hits.rbegin(); it != hits.rend(); ++it) {
        TControl* c = At(*it);
        if (contentX >= c->left_ && contentX < c->left_ + c->width_ && contentY >= c->top_ &&
            contentY < c->top_ + c->height_)
            return c;
    }
    return nullptr;
}

void TForm::UpdateScrollBar() {
    // SetScrollInfo may show or hide the bar, which changes the client size and sends WM_SIZE, and
    // WmSize calls back here. The flag ends that recursion; WmSize has stored the new client size
    // by then.
    if (!hwnd_ || updatingScroll_) return;
    updatingScroll_ = true;
    auto& sb = vertScrollBar_;
    int maxPos = std::max(0, sb.range_ - clientH_);
    // Written directly, since SetPosition would call back into this method. Example: with a range
    // of 1000, growing the client from 300 to 500 moves position 700 back to 500.
    if (sb.position_ > maxPos) {
        sb.position_ = maxPos;
        InvalidateRect(hwnd_, nullptr, FALSE);
    }
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = 0;
    // The system's maximum is inclusive, so a range of 1000 runs from 0 to 999. With a page of 300
    // its last position is 999 - 300 + 1 = 700, the same as maxPos.
    si.nMax = std::max(sb.range_ - 1, 0);
    si.nPage = static_cast<UINT>(std::max(clientH_, 0));
    si.nPos = sb.position_;
    // The bar hides itself when the page covers the whole range.
    SetScrollInfo(hwnd_, SB_VERT, &si, TRUE);
    updatingScroll_ = false;
}

void TForm::ScrollInView(TControl* control) {
    if (!control || control->parent_ != this) return;
    int pos = vertScrollBar_.position_;
    int top = control->top_, bottom = control->top_ + control->height_;
    // The bottom is dealt with first and the top last, so a control taller than the page ends with
    // its top in view. With a page of 300 at position 0, a control from 350 to 400 scrolls to 100;
    // one from 350 to 850 goes to 550 and then back to 350.
    if (bottom > pos + clientH_) pos = bottom - clientH_;
    if (top < pos) pos = top;
    vertScrollBar_.SetPosition(pos);
}

// Moves the form's own focus among its controls; the system's focus is untouched. Null clears it,
// and a control of another form is ignored. focused_ changes before the repaints are asked for, so
// both controls are drawn in their new state.
void TForm::SetFocusedControl(TControl* control) {
    if (control && control->parent_ != this) return;
    if (control == focused_) return;
    TControl* old = focused_;
    focused_ = control;
    if (old) old->Invalidate();
    if (control) {
        control->Invalidate();
        ScrollInView(control);
        Accessibility().FocusChanged(*control);
    }
}

// Made at first use. After the destructor has reset it, a call would make a new one, which is why
// the child callbacks test destroying_.
TFormAccessibility& TForm::Accessibility() {
    if (!access_) access_ = std::make_unique<TFormAccessibility>(*this);
    return *access_;
}

void TForm::FocusNext(bool backwards) {
    const int n = ControlCount();
    int cur = -1;
    if (focused_)
        for (int i = 0; i < n; ++i)
            if (At(i) == focused_) {
                cur = i;
                break;
            }
    // Tries up to n places, wrapping round and ending at the current control itself. Without a
    // focus it starts at the first control, or at the last when going backwards. If none can take
    // the focus, nothing changes.
    for (int step = 1; step <= n; ++step) {
        // The remainder of a negative number is negative in C++, so n is added and the remainder
        // taken again: from 0 backwards among 4, -1 becomes 3.
        int i = cur < 0 ? (backwards ? n - step : step - 1) : ((cur + (backwards ? -step : step)) % n + n) % n;
        TControl* c = At(i);
        if (c->CanFocus() && c->Enabled()) {
            SetFocusedControl(c);
            return;
        }
    }
}

void TForm::CentreOnMonitor() {
    RECT w, m = MonitorRect();
    GetWindowRect(hwnd_, &w);
    int width = w.right - w.left, height = w.bottom - w.top;
    // Uses the window's present outer size, which may differ from the design after scaling;
    // SWP_NOSIZE makes the two zeros ignored.
    SetWindowPos(hwnd_, nullptr, m.left + (m.right - m.left - width) / 2, m.top + (m.bottom - m.top - height) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// A press anywhere on the form ends the editing in a child window (a field over a control).
void TForm::TakeFocusFromChild() {
    HWND focus = GetFocus();
    // IsChild also covers deeper descendants. Focus in some other window is left alone.
    if (focus != hwnd_ && focus != nullptr && IsChild(hwnd_, focus)) SetFocus(hwnd_);
}

// Reports a change of the control under the pointer once, with null for none, and asks the system
// for a leave message. Such a request serves a single leave, so WmMouseLeave clears trackingLeave_
// and the next move asks again.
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

// Centring happens at each change from hidden to shown, so a centred form moved by the user is
// centred again after it was hidden.
void TForm::Show() {
    if (!hwnd_) return;
    if (!IsWindowVisible(hwnd_)) {
        if (position_ == poScreenCenter) CentreOnMonitor();
        ShowWindow(hwnd_, SW_SHOW);
    }
    BringToFront();
}

void TForm::BringToFront() {
    if (hwnd_) SetWindowPos(hwnd_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

bool TForm::Visible() const { return hwnd_ && IsWindowVisible(hwnd_); }

// OnCloseQuery can refuse; then OnClose may change the action, which starts as caHide. A form
// without handlers is therefore only hidden and can be shown again.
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

// With no message in progress the form is gone on return, so the caller must not touch it
// afterwards. Inside a handler only the mark is set, and the outermost WndProc call deletes.
void TForm::DeleteWhenIdle() {
    if (handlerDepth_ == 0)
        delete this;
    else
        deleteDue_ = true;
}

// Posts a message instead of deleting, so the code calling this can finish with the form still
// there. releasePending_ keeps repeated calls to one message; without a window nothing happens.
void TForm::Release() {
    if (releasePending_ || !hwnd_) return;
    releasePending_ = true;
    PostMessageW(hwnd_, ReleaseMessage(), 0, 0);
}

// An Exception from OnCreate is shown to the user and goes no further, so the form stays in
// existence.
void TForm::DoCreate() {
    try {
        if (OnCreate) OnCreate(this);
    } catch (const Exception& e) {
        Application.ShowException(e, Handle());
    }
}

// One handler per message: a new one replaces the old, and an empty one restores the built-in
// handling. A handled message skips both the built-in case and DefWindowProc.
void TForm::SetMessageHandler(UINT msg, std::function<void(TMessage&)> handler) {
    if (handler)
        handlers_[msg] = std::move(handler);
    else
        handlers_.erase(msg);
}

void TForm::InvalidateContent(const RECT& r) {
    // A hidden window is painted whole when shown; skipping it keeps building big forms cheap.
    if (!hwnd_ || !shown_) return;
    RECT onScreen = r;
    // From content to client coordinates: at scroll position 450, content row 500 is client row
    // 50. What falls outside the client area is dropped below.
    OffsetRect(&onScreen, 0, -vertScrollBar_.position_);
    RECT client{0, 0, clientW_, clientH_}, hit;
    if (IntersectRect(&hit, &onScreen, &client)) InvalidateRect(hwnd_, &hit, FALSE);
}

// Measures in a memory DC kept between calls. The font is selected only when that DC is made, so a
// new font needs a new DC.
SIZE TForm::TextExtent(std::wstring_view text) const {
    if (!measureDC_) {
        measureDC_ = CreateCompatibleDC(nullptr);
        SelectObject(measureDC_, font_ ? font_ : GetStockObject(DEFAULT_GUI_FONT));
    }
    SIZE s{0, 0};
    GetTextExtentPoint32W(measureDC_, text.data(), static_cast<int>(text.size()), &s);
    // Empty text is given the height of a line with width 0.
    if (text.empty()) {
        TEXTMETRICW tm{};
        GetTextMetricsW(measureDC_, &tm);
        s.cy = tm.tmHeight;
    }
    return s;
}

namespace {

// Paints a control with its origin at (x, y) of `dc`, clipped to its own rectangle.
void PaintAt(TControl& c, HDC dc, int x, int y) {
    // Undoes the origin, the clipping and whatever Paint selects before the next control is drawn.
    // The origin moves first, because the clip rectangle is given relative to it.
    const int saved = SaveDC(dc);
    SetViewportOrgEx(dc, x, y, nullptr);
    IntersectClipRect(dc, 0, 0, c.Width(), c.Height());
    c.Paint(dc);
    RestoreDC(dc, saved);
}

}  // namespace

// Returns the buffer's DC with the top left w by h pixels filled in the form's colour, or null if
// no bitmap could be made. The next call reuses the same pixels, so the result must be copied out
// before then.
HDC TForm::BufferFor(int w, int h) {
    if (!buffer_ || buffer_->w < w || buffer_->h < h) {
        // Made at least as large as the client area, so a small first paint does not force a new
        // bitmap at the next larger one: 200 by 50 in an 800 by 600 client makes 800 by 600.
        const int bw = std::max({w, clientW_, buffer_ ? buffer_->w : 0});
        const int bh = std::max({h, clientH_, buffer_ ? buffer_->h : 0});
        buffer_.reset();
        buffer_ = std::make_unique<PaintBuffer>(bw, bh, font_);
        if (!buffer_->bitmap) {
            buffer_.reset();
            return nullptr;
        }
    }
    HDC dc = buffer_->dc;
    RECT all{0, 0, w, h};
    SetBkColor(dc, ColorToRGB(color_));
    // An opaque text call without text fills the rectangle in the background colour and needs no
    // brush.
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &all, nullptr, 0, nullptr);
    SetBkMode(dc, TRANSPARENT);
    return dc;
}

void TForm::DropBuffer() { buffer_.reset(); }

// Gives borrowed pointers in drawing order; destroying a control makes its entry dangle. A hidden
// or zero-sized form gives an empty list.
void TForm::ControlsInView(std::vector<TControl*>& out) const {
    out.clear();
    if (!hwnd_ || !shown_ || clientW_ <= 0 || clientH_ <= 0) return;
    const long long top = vertScrollBar_.position_, bottom = top + clientH_;
    std::vector<uint32_t> hits;
    Candidates(top, bottom, hits);
    for (uint32_t i : hits) {
        TControl* c = At(i);
        if (c->width_ <= 0 || c->height_ <= 0) continue;
        if (c->left_ >= clientW_ || c->left_ + c->width_ <= 0) continue;
        if (c->top_ >= bottom || c->top_ + c->height_ <= top) continue;
        out.push_back(c);
    }
}

// Updates only the stale controls that touch `area`, given in client coordinates; the others wait
// until they come into view.
void TForm::BringUpToDateIn(const RECT& area) {
    const long long top = static_cast<long long>(area.top) + vertScrollBar_.position_;
    const long long bottom = static_cast<long long>(area.bottom) + vertScrollBar_.position_;
    std::vector<uint32_t> hits;
    Candidates(top, bottom, hits);
    std::vector<TControl*> stale;
    for (uint32_t i : hits) {
        TControl* c = At(i);
        if (!c->Stale()) continue;
        if (c->left_ >= area.right || c->left_ + c->width_ <= area.left) continue;
        if (c->top_ >= bottom || c->top_ + c->height_ <= top) continue;
        stale.push_back(c);
    }
    // Collected first: bringing a control up to date may move it in the index.
    for (TControl* c : stale) BringUpToDate(*c);
}

// Draws the client rectangle `area` off screen and copies it to (x, y) of `target` in one step, so
// no half-drawn state shows. Stale controls are updated before the query, since that may move
// them.
void TForm::PaintArea(HDC target, const RECT& area, int x, int y) {
    const int w = area.right - area.left, h = area.bottom - area.top;
    if (w <= 0 || h <= 0) return;
    BringUpToDateIn(area);
    HDC buffer = BufferFor(w, h);
    if (!buffer) return;
    // The buffer's origin stands for the area's top left corner. With scroll position 450 and
    // area.top 30, top is 480, and a control at content row 500 is drawn at buffer row 20.
    const long long top = static_cast<long long>(area.top) + vertScrollBar_.position_;
    const long long bottom = static_cast<long long>(area.bottom) + vertScrollBar_.position_;
    std::vector<uint32_t> hits;
    Candidates(top, bottom, hits);
    for (uint32_t i : hits) {
        TControl* c = At(i);
        if (c->width_ <= 0 || c->height_ <= 0) continue;
        if (c->left_ >= area.right || c->left_ + c->width_ <= area.left) continue;
        if (c->top_ >= bottom || c->top_ + c->height_ <= top) continue;
        PaintAt(*c, buffer, c->left_ - area.left, static_cast<int>(c->top_ - top));
    }
    BitBlt(target, x, y, w, h, buffer, 0, 0, SRCCOPY);
}

void TForm::PaintClient(HDC dc, int x, int y) {
    RECT client{};
    if (hwnd_) GetClientRect(hwnd_, &client);
    PaintArea(dc, client, x, y);
}

// Draws one control alone on the form's colour, without those overlapping it. Its size is read
// after the update, which may change it.
void TForm::PaintControl(TControl& control, HDC dc, int x, int y) {
    BringUpToDate(control);
    if (control.width_ <= 0 || control.height_ <= 0) return;
    HDC buffer = BufferFor(control.width_, control.height_);
    if (!buffer) return;
    PaintAt(control, buffer, 0, 0);
    BitBlt(dc, x, y, control.width_, control.height_, buffer, 0, 0, SRCCOPY);
}

// The owner can stop the help either through OnHelp's result or by clearing callHelp; without a
// handler the help opens.
void TForm::Help() {
    bool callHelp = true;
    bool run = OnHelp ? OnHelp(HELP_CONTEXT, helpContext_, callHelp) : true;
    if (run && callHelp) Application.HelpContext(helpContext_);
}

// Runs on the form's thread, for every message of its window; the system owns what it passes.
LRESULT CALLBACK TForm::WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    CallerScope caller;  // first: it ends after every other local
    // Messages sent before this one find no object and get the default handling. hwnd_ must be set
    // here because further messages arrive before CreateWindowExW returns.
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
    // A reference of its own, so the flag can still be read after the form is deleted inside
    // Dispatch.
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
    // A form deleted during the message must not be touched any more, not even to lower
    // handlerDepth_.
    if (!*alive) return result;
    // Only the outermost call deletes: a message handled in a modal loop inside another handler
    // leaves the depth at 1, and the form lives until that handler returns.
    if (--form->handlerDepth_ == 0 && form->deleteDue_) {
        // Cleared first: a derived form's destructor may still send to this window (a child
        // window it destroys), and that message must not delete the form again.
        form->deleteDue_ = false;
        delete form;
    }
    return result;
}

LRESULT TForm::Dispatch(UINT msg, WPARAM wp, LPARAM lp) {
    // Kept locally, as a call below may end with hwnd_ cleared while DefWindowProcW still needs
    // the handle.
    const HWND hwnd = hwnd_;
    // Comes before the handlers, so a registered one can't keep the object tied to a dead window.
    if (msg == WM_NCDESTROY) return WmNcDestroy(wp, lp);
    if (msg == ReleaseMessage()) {
        // Only marks the form; WndProc deletes it once the depth is back to 0.
        deleteDue_ = true;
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
        // Claims the background is erased. PaintArea fills it off screen, and a separate erase
        // would flicker.
        case WM_ERASEBKGND: return 1;
        case WM_PAINT: return WmPaint();
        case WM_PRINTCLIENT: PaintClient(reinterpret_cast<HDC>(wp), 0, 0); return 0;
        case WM_WINDOWPOSCHANGED: return WmWindowPosChanged(wp, lp);
        case WM_SIZE: return WmSize(lp);
        // Not passed on: the default handling would destroy the window, whereas Close may only
        // hide it.
        case WM_CLOSE: Close(); return 0;
        case WM_GETOBJECT: return Accessibility().GetObject(wp, lp);
        case WM_DPICHANGED: return DpiChanged(wp, lp);
        // Asks a dialog-style message loop to leave Tab, arrows and characters to the form;
        // otherwise it would use them itself and WmKeyDown would not see them.
        case WM_GETDLGCODE: return DLGC_WANTALLKEYS | DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTTAB;
        case WM_HELP: Help(); return TRUE;
        case WM_VSCROLL: return WmVScroll(wp);
        case WM_MOUSEWHEEL: return WmMouseWheel(wp, lp);
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: return WmButtonDown(lp, msg == WM_LBUTTONDBLCLK);
        // A press on the caption or frame ends the editing too, then goes on to the system for
        // moving and sizing.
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
    // The link is cut before the default handling. The callback comes last, with the result
    // already in a local, because OnWindowGone may delete the form. The destructor cuts the link
    // itself, so the callback does not run for a form being deleted.
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    hwnd_ = nullptr;
    const LRESULT r = DefWindowProcW(hwnd, WM_NCDESTROY, wp, lp);
    if (OnWindowGone) OnWindowGone(this);
    return r;
}

LRESULT TForm::WmPaint() {
    const HWND hwnd = hwnd_;
    // Before BeginPaint, so that what a stale control changes joins this paint.
    RECT update;
    if (GetUpdateRect(hwnd, &update, FALSE)) BringUpToDateIn(update);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    PaintArea(dc, ps.rcPaint, ps.rcPaint.left, ps.rcPaint.top);
    // BeginPaint has already marked the area as painted, so a paint for which no buffer could be
    // made is not repeated endlessly.
    EndPaint(hwnd, &ps);
    return 0;
}

LRESULT TForm::WmWindowPosChanged(WPARAM wp, LPARAM lp) {
    const auto* pos = reinterpret_cast<const WINDOWPOS*>(lp);
    if (pos->flags & SWP_SHOWWINDOW) shown_ = true;
    if (pos->flags & SWP_HIDEWINDOW) shown_ = false;
    // Must be passed on: the default handling of this message is what sends WM_SIZE, and so what
    // brings WmSize into play.
    return DefWindowProcW(hwnd_, WM_WINDOWPOSCHANGED, wp, lp);
}

LRESULT TForm::WmSize(LPARAM lp) {
    // The next paint makes a buffer to fit the new client size; as BufferFor only grows one, this
    // is also how it shrinks.
    if (LOWORD(lp) != clientW_ || HIWORD(lp) != clientH_) DropBuffer();
    clientW_ = LOWORD(lp);
    clientH_ = HIWORD(lp);
    // Reads clientH_, so the new size has to be stored first.
    UpdateScrollBar();
    return 0;
}

LRESULT TForm::WmVScroll(WPARAM wp) {
    auto& sb = vertScrollBar_;
    // The cases below may leave the valid range; SetPosition limits the result, so SB_BOTTOM can
    // simply pass the whole range.
    int pos = sb.position_;
    switch (LOWORD(wp)) {
        case SB_LINEUP: pos -= kLineStep; break;
        case SB_LINEDOWN: pos += kLineStep; break;
        case SB_PAGEUP: pos -= clientH_; break;
        case SB_PAGEDOWN: pos += clientH_; break;
        case SB_TOP: pos = 0; break;
        case SB_BOTTOM: pos = sb.range_; break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: {
            // The message itself carries only 16 bits of the thumb position, too few for content
            // taller than 65535 pixels; the query gives all 32.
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
    // Wheel messages carry screen coordinates, unlike the button and move messages, which are
    // already relative to the client area.
    ScreenToClient(hwnd_, &pt);
    TControl* c = ControlAt(pt.x, pt.y + sb.position_);
    if (c && c->Enabled() && c->MouseWheel(delta)) return 0;
    UINT lines = 3;
    SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
    // Otherwise one notch of 120 at 3 lines moves 120 * 3 * 8 / 120 = 24 pixels, upwards for a
    // positive delta. Multiplying before dividing keeps finer wheels working: a delta of 40 gives
    // 8 pixels.
    if (lines == WHEEL_PAGESCROLL)
        sb.SetPosition(sb.position_ - (delta > 0 ? clientH_ : -clientH_));
    else
        sb.SetPosition(sb.position_ - delta * static_cast<int>(lines) * kLineStep / WHEEL_DELTA);
    return 0;
}

LRESULT TForm::WmButtonDown(LPARAM lp, bool doubleClick) {
    const HWND hwnd = hwnd_;
    TakeFocusFromChild();
    // Taken in content coordinates before SetFocusedControl, which may scroll the form; the
    // offsets handed to the control stay right after that.
    int x = GET_X_LPARAM(lp), y = GET_Y_LPARAM(lp) + vertScrollBar_.position_;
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
    int x = GET_X_LPARAM(lp), y = GET_Y_LPARAM(lp) + vertScrollBar_.position_;
    TControl* over = ControlAt(x, y);
    // During a press the captured control gets the moves even when the pointer has left it, with
    // offsets that may be negative or past its size. The hover below still follows the control
    // really under the pointer.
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
    // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED at once: WmCaptureLost would
    // otherwise end the press outside and the click would be lost.
    captured_ = nullptr;
    if (GetCapture() == hwnd) ReleaseCapture();
    if (c) {
        int x = GET_X_LPARAM(lp), y = GET_Y_LPARAM(lp) + vertScrollBar_.position_;
        c->MouseUp(x - c->left_, y - c->top_);
    }
    return 0;
}

// Capture taken away mid-press: the press ends outside, so that nothing is clicked.
LRESULT TForm::WmCaptureLost(UINT msg, WPARAM wp, LPARAM lp) {
    const HWND hwnd = hwnd_;
    // For WM_CAPTURECHANGED, lp is the window gaining the capture; the form taking it again is no
    // loss.
    if (captured_ && (msg == WM_CANCELMODE || reinterpret_cast<HWND>(lp) != hwnd)) {
        TControl* c = captured_;
        captured_ = nullptr;
        // A control's own coordinates start at 0, so -1, -1 lies outside whatever its size.
        // captured_ is already null, so the release below, which comes back here, ends nothing
        // twice.
        c->MouseUp(-1, -1);
        if (msg == WM_CANCELMODE && GetCapture() == hwnd) ReleaseCapture();
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

// Tab and F1 are the form's; then the focused control, the owner, and the form's scroll keys
// have a key in turn.
LRESULT TForm::WmKeyDown(WPARAM wp, LPARAM lp) {
    const HWND hwnd = hwnd_;
    const UINT vk = static_cast<UINT>(wp);
    if (vk == VK_TAB) {
        // The sign bit of the key state says that Shift is down, which reverses the direction.
        FocusNext(GetKeyState(VK_SHIFT) < 0);
        return 0;
    }
    if (vk == VK_F1) {
        Help();
        return 0;
    }
    // A held Space repeats key-downs; a toggle happens once per press.
    if (vk == VK_SPACE && (lp & (1 << 30))) return 0;
    if (focused_ && focused_->Enabled() && focused_->KeyDown(vk)) return 0;
    if (OnKeyDown && OnKeyDown(vk)) return 0;
    if (ScrollKey(vk)) return 0;
    return DefWindowProcW(hwnd, WM_KEYDOWN, wp, lp);
}

// True means the key is used up, even when the form is already at that end and does not move.
// Positions out of range are limited by SetPosition, so End passes the whole range.
bool TForm::ScrollKey(UINT vk) {
    auto& sb = vertScrollBar_;
    switch (vk) {
        case VK_UP: sb.SetPosition(sb.position_ - kLineStep); return true;
        case VK_DOWN: sb.SetPosition(sb.position_ + kLineStep); return true;
        case VK_PRIOR: sb.SetPosition(sb.position_ - clientH_); return true;
        case VK_NEXT: sb.SetPosition(sb.position_ + clientH_); return true;
        case VK_HOME: sb.SetPosition(0); return true;
        case VK_END: sb.SetPosition(sb.range_); return true;
        default: return false;
    }
}

}  // namespace platform

// A top-level form that draws its windowless controls itself: the page last drawn kept and only
// the rectangles of changed controls redrawn into it, a vertical scroll bar whenever the content is
// taller than the client area, children that may wait as small records until they are first
// needed. Knows nothing of hosts or components. Its methods live by concern beside this header:
// the window and its messages (window.cpp, input.cpp), the children and focus (form.cpp), paint
// (paint.cpp), scrolling (scrolling.cpp), pixels per inch (dpi.cpp).
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/form/band_index.h"
#include "platform/controls/control.h"
#include "platform/form/access_host.h"
#include "platform/form/scroll_bar.h"

namespace platform {

enum TBorderStyle { bsDialog, bsSizeable };
enum TFormStyle { fsNormal, fsStayOnTop };
enum TPosition { poDesigned, poScreenCenter };
enum class TCloseAction { caNone, caHide, caFree, caMinimize };

struct TMessage {
    UINT Msg;
    WPARAM WParam;
    LPARAM LParam;
    LRESULT Result;
};

// What a form is made with; its window exists from the form's construction on, hidden.
struct TFormDesign {
    std::wstring Caption;
    int ClientWidth = 0, ClientHeight = 0;
    TColor Color = clBtnFace;
    TBorderStyle BorderStyle = bsDialog;  // bsDialog: fixed dialog frame, not resizable
    bool SystemMenu = true;               // system menu and close box; never min/max boxes
    TFormStyle FormStyle = fsNormal;
    TPosition Position = poDesigned;
    int Left = 0, Top = 0;                // used with poDesigned
    std::wstring FontName = L"MS Sans Serif";
    int FontHeight = -11;                 // the system's substitute face where it is missing
    int HelpContext = 0;
    HINSTANCE IconModule = nullptr;       // icon resource of the form (32 x 32), or none
    const wchar_t* IconName = nullptr;
    // Sizes and positions above are at 96 pixels per inch; the form scales them to its window's
    // (0), or to this value where a test lays a form out for another.
    int PixelsPerInch = 0;
    // Mirrored: laid out from the right edge, frame included, as the system mirrors a window that
    // a mirrored one owns (WS_EX_LAYOUTRTL). Positions, hit tests and input stay in the form's own
    // coordinates, which the system mirrors; so do its child windows' places, not their insides.
    bool Mirrored = false;
    // The texts it draws, its caption, tips and field read right to left.
    bool RightToLeftReading = false;
};

class TBackBuffer;
class TAccessibleControls;

// Every method and every handler runs on the thread that made the form, its window's thread;
// a control the form passes or returns is the form's child, the form's to delete.
class TForm : public TObject, public TControlParent, private TScrollTarget, private TAccessibleHost {
public:
    explicit TForm(const TFormDesign& design);
    // Destroys the window and every child control.
    ~TForm() override;
    TForm(const TForm&) = delete;
    TForm& operator=(const TForm&) = delete;

    HWND Handle() const { return hwnd_; }

    // The window's pixels per inch, read when it is made and when the system says it changed;
    // the 96-per-inch design is scaled to it. Scale: a length at 96 in the form's pixels.
    int PixelsPerInch() const final { return dpi_; }
    int Scale(int designPixels) const { return dpi_ == 96 ? designPixels : MulDiv(designPixels, dpi_, 96); }

    const std::wstring& Caption() const { return caption_; }
    void SetCaption(const std::wstring& v);
    TColor Color() const final { return color_; }
    void SetColor(TColor v);
    int ClientWidth() const;
    int ClientHeight() const;
    int HelpContext() const { return helpContext_; }
    HFONT Font() const { return font_; }
    bool Mirrored() const { return mirrored_; }
    bool RightToLeftReading() const { return rightToLeftReading_; }

    // Children in the platform's order (TControl::OrderedAfterWindowless): the leading ones in
    // the order they became children, then the trailing ones in theirs. Controls(p) throws
    // ERangeError outside 0..ControlCount-1.
    int ControlCount() const final;
    TControl* Controls(int p) const final;

    // Makes `control` a child (the form owns it from now on) and returns it. While OnBuildGroup
    // runs, it takes the next place reserved for that group in its child order.
    template <class T>
    T* InsertControl(std::unique_ptr<T> control) {
        T* raw = control.get();
        Adopt(std::unique_ptr<TControl>(std::move(control)));
        return raw;
    }

    // A child that costs a small record until it is first needed (drawn, hit, focused, read
    // through Controls): it holds its place in child order from now on, with its design bounds
    // (a label's width may be a bound over its text's). OnBuildGroup(group) then builds every
    // child reserved with that group, each with InsertControl, in the order they were reserved.
    // Groups (below 2^30) are reserved in ascending order; a group's children all at once.
    void ReserveControl(uint32_t group, const RECT& designBounds, bool orderedAfterWindowless, bool canFocus);
    std::function<void(uint32_t group)> OnBuildGroup;
    // Builds the children reserved with `group` now, where one is still only reserved.
    void BuildReserved(uint32_t group) { BuildGroup(group); }
    // Room for about this many more children among the windowless ones and after them, so that
    // reserving many does not move the lists again and again; a list that outgrows it still grows.
    void ExpectChildren(size_t leading, size_t trailing);
    // Gives back what the child lists grew into beyond their children, after many were added.
    void TrimChildren();
    // The child at p as it is now: null while it is only reserved. Builds nothing.
    TControl* BuiltControl(int p) const final;
    // Every child built so far, in child order; builds nothing.
    template <class F>
    void ForEachBuilt(F&& f) const {
        for (const auto* built : {&builtLeading_, &builtTrailing_})
            for (const auto& [place, control] : *built) f(*control);
    }

    // Platform/form/sizing.cpp. The smallest client size the user can size the window to, at 96
    // pixels per inch (0: the system's); a height beyond the work area is cut to it.
    void SetMinimumClientSize(int width, int height);
    // The client width in the form's pixels at which the system's caption shows `text` whole
    // beside its icon and close box, in the system's caption font at the window's pixels per inch.
    int ClientWidthForCaption(std::wstring_view text) const;
    // Widens the client area, with the vertical scroll bar where it shows, to `width` pixels
    // (never narrows it), within the work area of its monitor; a centred form stays centred.
    // The minimum client size and the caption's width above count the scroll bar in as well.
    void WidenClientTo(int width);
    // The client area changed size: the user's sizing, a new pixels per inch, a widening.
    std::function<void()> OnResize;
    // The window took its place and size at a new pixels per inch (after its OnResize).
    std::function<void()> OnDpiChanged;
    // Where the children of a group stand beyond their laid-out place, at 96 pixels per inch:
    // applied to each child as it is built (null: nowhere else). MoveGroups moves every child,
    // reserved or built, by by(group) and repaints; the owner changes GroupShift to match.
    std::function<POINT(uint32_t group)> GroupShift;
    void MoveGroups(const std::function<POINT(uint32_t group)>& by);

    TControlScrollBar& VertScrollBar() { return vertScrollBar_; }
    // Scrolls so that the control is wholly visible.
    void ScrollInView(TControl* control);

    TControl* FocusedControl() const final { return focused_; }
    void SetFocusedControl(TControl* control);
    // A key that works a child's default action (TControl::DoAccessAction, what a click does)
    // wherever the focus is on the form (a field over it included), while that child is enabled;
    // nullptr removes it. `name`: the key as accessibility clients are told it.
    void SetShortcut(UINT vk, TControl* control, const std::wstring& name = {});
    bool IsShortcut(UINT vk) const;

    // Shows the form without waiting (centred first when the design says poScreenCenter, on the
    // work area of the monitor of Application.MainFormHandle, shortened to it), and brings it to
    // the front.
    void Show();
    // The form stays where it is put from now on: neither showing it nor a change of pixels per
    // inch centres it.
    void KeepPlace() { position_ = poDesigned; }
    void BringToFront();
    bool Visible() const;

    // Asks OnCloseQuery, then OnClose with the action caHide; caFree releases the form.
    void Close();
    // Destroys the form once no handler of it is running any more (posted, as a message).
    void Release();

    // Deletes the form now, or once the handler of it that is running has returned.
    void DeleteWhenIdle();

    // Runs OnCreate; an Exception raised there is shown in the standard error box owned by the
    // form, and the form stays as far as it was built.
    void DoCreate();

    std::function<void(TObject* Sender)> OnCreate;
    std::function<void(TObject* Sender, bool& CanClose)> OnCloseQuery;
    std::function<void(TObject* Sender, TCloseAction& Action)> OnClose;
    // The window was destroyed by someone else (DestroyWindow on it or its owner); the form
    // stays, without a window, until it is deleted.
    std::function<void(TObject* Sender)> OnWindowGone;
    // F1 on the form. Returning true with CallHelp still set lets the platform's own help
    // (Application.HelpContext) run with the form's help context.
    std::function<bool(uint16_t Command, intptr_t Data, bool& CallHelp)> OnHelp;

    // A handler for one message number sent or posted to the form's window, from any thread; it
    // runs on the form's. Kept until replaced; an empty one removes it.
    void SetMessageHandler(UINT msg, std::function<void(TMessage&)> handler);

    // Draws the whole client area as it is shown now (current scroll position) into `dc` at
    // (x, y); used by the window's own paint and for pictures. The caller keeps `dc`.
    void PaintClient(HDC dc, int x, int y);
    // Draws one control alone into `dc` at (x, y), on the form's colour.
    void PaintControl(TControl& control, HDC dc, int x, int y);

    // Runs OnBringUpToDate for a stale control (and clears its mark); call before reading or
    // drawing what a control shows.
    void BringUpToDate(TControl& control) {
        if (!control.Stale()) return;
        control.stale_ = false;
        if (OnBringUpToDate) OnBringUpToDate(control);
    }
    std::function<void(TControl& control)> OnBringUpToDate;
    // What accessibility clients read in a control's description beyond its own (empty: nothing).
    std::function<std::wstring(TControl& control)> OnAccessDescription;
    // The value accessibility clients read of a control in the owner's words (empty: its own).
    std::function<std::wstring(TControl& control)> OnAccessValue;
    // The focus moved to `control` (nullptr: to none on the form).
    std::function<void(TControl* control)> OnFocusChanged;
    // A text an accessibility client gives any dial of the form (empty: a number, the position).
    TDialValueHook OnDialValue;

    // The children whose rectangle meets the client area at the current scroll position, in child
    // order; none while the window is hidden or minimised. Costs what is in view, not the count.
    // Each pointer stands until that child is deleted.
    void ControlsInView(std::vector<TControl*>& out) const;
    // Changes whenever children are built, freed or moved: pointers taken before may be stale.
    uint64_t ChildrenVersion() const { return layoutVersion_; }
    // Input for the form's owner beside its controls. OnControlPress: a press on a control, after
    // the control had it (doubleClick: the second press of a double click). OnMouseOver: the
    // pointer came over another control, or over none (nullptr). OnKeyDown: a key the focused
    // control left unused; true when used. OnKeyPress: a character typed with the form focused.
    std::function<void(TControl& control, bool doubleClick)> OnControlPress;
    std::function<void(TControl* control)> OnMouseOver;
    std::function<bool(UINT vk)> OnKeyDown;
    std::function<void(wchar_t ch)> OnKeyPress;

    // Repaints the rectangle (content coordinates) at the next paint.
    void InvalidateContent(const RECT& r) final;
    // Between a hold and its release, what children mark changed reaches the system as one
    // rectangle at the release: a refresh that changes many controls costs one paint. Nested.
    void HoldInvalidation();
    void ReleaseInvalidation();

    // The size of a one-line text in the form's font (height: the font's line).
    SIZE TextExtent(std::wstring_view text) const final;

    // Accessibility clients' view of the form (platform/form/accessible_controls.h); made on first use,
    // the form's (clients' references to it outlive the form, disconnected).
    TAccessibleControls& AccessibleControls();

private:
    // What its children ask of the form (TControlParent).
    TForm* Form() final { return this; }
    void ChildBoundsChanged(bool moved, bool vertical) final;
    void ChildAccessChanged(TControl& child, TAccessChange what) final;
    void ChildGone(TControl& child) final;
    const TDialValueHook& DialValueHook() const final { return OnDialValue; }
    // What its scroll bar asks of the form (TScrollTarget).
    int ScrollPage() const final { return clientH_; }
    int ScrollPixelsPerInch() const final { return dpi_; }
    void ScrollChanged(bool moved) final;
    // What its accessibility asks of the form (TAccessibleHost).
    HWND AccessWindow() const final { return hwnd_; }
    std::wstring AccessCaption() const final { return caption_; }
    bool AccessVisible() const final { return Visible(); }
    uint64_t LayoutVersion() const final { return layoutVersion_; }
    uint32_t ChildCount() const final { return static_cast<uint32_t>(ControlCount()); }
    bool ChildIsObject(uint32_t order) const final {
        const TControl* built = BuiltAt(order);
        return built ? built->CanFocus() : (Entry(order).group & kFocusable) != 0;
    }
    TControl* ChildAt(uint32_t order) const final { return At(order); }
    TControl* BuiltChildAt(uint32_t order) const final { return BuiltAt(order); }
    POINT ChildPlace(uint32_t order) const final {
        const RECT r = ChildRect(order);
        return {r.left, r.top};
    }
    TControl* ChildAtPoint(int contentX, int contentY) const final { return ControlAt(contentX, contentY); }
    RECT ContentInView() const final {
        const int top = vertScrollBar_.Position();
        return {0, top, clientW_, top + clientH_};
    }
    TControl* FocusedChild() const final { return focused_; }
    std::wstring AccessShortcut(const TControl& child) const final;
    void FocusChild(TControl& child) final { SetFocusedControl(&child); }
    void BringChildUpToDate(TControl& child) final { BringUpToDate(child); }
    std::wstring AccessDescriptionOf(TControl& child) final {
        return OnAccessDescription ? OnAccessDescription(child) : std::wstring();
    }
    std::wstring AccessValueOf(TControl& child) final { return OnAccessValue ? OnAccessValue(child) : std::wstring(); }
    void SetAccessHandler(UINT msg, std::function<void()> handler) final;
    // Platform/form/dpi.cpp: the design scaled to the window's pixels per inch.
    void CreateFontForDpi();
    void ResizeClientForDpi(int designWidth, int designHeight);
    void RescaleControls(int oldDpi);
    LRESULT DpiChanged(WPARAM wp, LPARAM lp);
    static LRESULT CALLBACK WndProc(HWND, UINT, WPARAM, LPARAM);
    LRESULT Dispatch(UINT msg, WPARAM wp, LPARAM lp);
    // One per message Dispatch does not answer in a line.
    LRESULT WmNcDestroy(WPARAM wp, LPARAM lp);
    LRESULT WmPaint();
    LRESULT WmWindowPosChanged(WPARAM wp, LPARAM lp);
    LRESULT WmColoursChanged(UINT msg, WPARAM wp, LPARAM lp);
    LRESULT WmSize(LPARAM lp);
    LRESULT WmVScroll(WPARAM wp);
    LRESULT WmMouseWheel(WPARAM wp, LPARAM lp);
    LRESULT WmButtonDown(LPARAM lp, bool doubleClick);
    LRESULT WmMouseMove(WPARAM wp, LPARAM lp);
    LRESULT WmMouseLeave();
    LRESULT WmButtonUp(LPARAM lp);
    LRESULT WmCaptureLost(UINT msg, WPARAM wp, LPARAM lp);
    LRESULT WmKeyDown(WPARAM wp, LPARAM lp);
    bool ScrollKey(UINT vk, bool repeated);
    // Platform/form/sizing.cpp.
    LRESULT WmGetMinMaxInfo(LPARAM lp);
    // The focusable child wholly in view first (or last) in design order; null: none.
    TControl* FocusableInView(bool last) const;
    // The focusable child first (or last) in design order.
    TControl* FocusableAtEnd(bool last) const;
    // Moves to the first or last control after a page or a jump to an end, as a list does.
    void FocusAfterPage(bool last, bool wholeForm);
    void Adopt(std::unique_ptr<TControl> control);
    void Forget(TControl* control);
    // One place in a child order: the record of a control, built (kBuilt; the control is in the
    // list's map of built ones) or not yet. Sixteen bytes: a form may hold 131,072 of them.
    struct TChild {
        int32_t top = 0, height = 0;  // design bounds while reserved; a width past 16 bits
        int16_t left = 0, width = 0;  // is saturated, so that the record covers the control
        uint32_t group = 0;           // ascending in each list; kFocusable and kBuilt beside it
    };
    static_assert(sizeof(TChild) == 16);
    static constexpr uint32_t kFocusable = 0x80000000u, kBuilt = 0x40000000u, kGroup = 0x3FFFFFFFu;
    using TBuilt = std::map<uint32_t, std::unique_ptr<TControl>>;  // by place in its list
    TChild& Entry(uint32_t order) const;
    // The control at a place, null while only reserved.
    TControl* BuiltAt(uint32_t order) const;
    // The child's rectangle in the form's pixels: its own once built, its record's before.
    RECT ChildRect(uint32_t order) const;
    bool Meets(uint32_t order, long long top, long long bottom, int left, int right) const;
    // Builds the group of a reserved child; the children's places stay as they were reserved.
    void BuildGroup(uint32_t group) const;
    TChild* ReservedPlace(std::vector<TChild>& list, uint32_t group) const;
    void UpdateScrollBar();
    TControl* ControlAt(int contentX, int contentY) const;
    void FocusNext(bool backwards);
    // Platform/form/paint.cpp: the kept page.
    bool PageReady();
    void InvalidatePage();
    // The layout and reading order of a surface the form draws into, as the window has them.
    void SetUpSurface(HDC dc) const;
    void BringUpToDateIn(const RECT& clientArea);
    void DrawPage(const RECT& clientArea);
    void RedrawMarked();
    void DropBuffer();
    // Platform/form/scrolling.cpp: the page moved with the content, or drawn anew.
    void ScrollPage();
    void Candidates(long long top, long long bottom, std::vector<uint32_t>& out) const;
    TControl* At(uint32_t order) const;
    void Help();
    // Centred on the work area of the monitor it opens on, shortened to fit it.
    void CentreOnMonitor();
    // Moved, and shortened, into the work area of the monitor it is on.
    void KeepInWorkArea();
    void TakeFocusFromChild();
    void NoteHover(TControl* control, const POINT* pointerAt);

    HWND hwnd_ = nullptr;
    int dpi_ = 96;
    int designFontHeight_ = -11;
    std::wstring fontName_;
    HFONT font_ = nullptr;
    HICON icon_ = nullptr;
    std::wstring caption_;
    TColor color_;
    int helpContext_;
    TPosition position_;
    bool mirrored_ = false;
    bool rightToLeftReading_ = false;
    // The children by OrderedAfterWindowless: false leads, true trails. Building a reserved
    // child changes no place, so that a const look builds what it needs.
    mutable std::vector<TChild> leading_;
    mutable std::vector<TChild> trailing_;
    // The controls built of each list, about a screenful until something walks them all.
    mutable TBuilt builtLeading_;
    mutable TBuilt builtTrailing_;
    // While OnBuildGroup runs: its group, and the places it filled with their records' bounds.
    mutable uint32_t building_ = ~0u;
    mutable std::vector<std::pair<TControl*, RECT>> filled_;
    TControlScrollBar vertScrollBar_{*this};
    TControl* focused_ = nullptr;
    TControl* captured_ = nullptr;
    TControl* hovered_ = nullptr;
    bool trackingLeave_ = false;
    std::map<UINT, std::function<void(TMessage&)>> handlers_;
    struct TShortcut {
        UINT Key;
        TControl* Control;
        std::wstring Name;
    };
    std::vector<TShortcut> shortcuts_;
    int handlerDepth_ = 0;
    bool releasePending_ = false;
    bool destroying_ = false;
    bool deleteDue_ = false;       // the release message arrived while a handler was running
    bool updatingScroll_ = false;
    SCROLLINFO shownScroll_{0, 0, 0, -1, 0, -1, 0};  // as last given to the system; none at first
    HICON iconSmall_ = nullptr;
    int clientW_ = 0, clientH_ = 0;
    int minClientW_ = 0, minClientH_ = 0;  // at 96 pixels per inch
    bool systemSizing_ = false;  // taking the system's size for a new DPI, which the minimum leaves
    // Key-downs of a held PageUp/PageDown that the form scrolled, so that a held key goes faster
    // and a control it lands on does not take its repeats.
    int pageRepeats_ = -1;
    // WS_VISIBLE as last shown or hidden, so that a setter asks no system call.
    bool shown_ = false;
    // The page last drawn, kept for every paint (one per size of the client area and font), and
    // the scroll position it shows.
    std::unique_ptr<TBackBuffer> buffer_;
    int pageTop_ = 0;
    int invalidationHolds_ = 0;
    RECT heldInvalid_{};  // what a hold has gathered, on the screen
    RECT painting_{};  // the area WM_PAINT is drawing, while it does
    mutable HDC measureDC_ = nullptr;
    // Cleared by the destructor; lets the window procedure notice a form freed by its own handler.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    // The children by child order, for painting and hit-testing without visiting every child.
    // Rebuilt lazily after a vertical change.
    mutable TBandIndex bands_;
    // Counts changes of the children or their places, for the accessible visual order.
    uint64_t layoutVersion_ = 0;
    std::unique_ptr<TAccessibleControls> access_;
};

}  // namespace platform

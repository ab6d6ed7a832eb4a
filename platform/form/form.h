// A top-level form drawing its windowless controls into a kept page (changed rectangles redrawn),
// scrolled vertically, its children small records until first needed (platform/form/children.h).
// Knows no host. Files by concern: window, input, form (children, focus), paint, scrolling, dpi.
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/controls/control.h"
#include "platform/form/form_design.h"
#include "platform/form/scroll_bar.h"
#include "platform/module/private_heap.h"

namespace platform {

class TBackBuffer;
class TAccessibleControls;
class TChildren;

// All on the thread that made it, its window's; a control it passes or returns is its own child.
class TForm : public TObject, public TControlParent, private TScrollTarget {
public:
    // The window exists from here on, hidden; the destructor destroys it and every child.
    explicit TForm(const TFormDesign& design);
    ~TForm() override;
    // -- The window and what it shows of the design.
    HWND Handle() const { return hwnd_; }
    // Pixels per inch (read at making and at each change); Scale: a 96-per-inch length in them.
    int PixelsPerInch() const final { return dpi_; }
    int Scale(int designPixels) const { return dpi_ == 96 ? designPixels : MulDiv(designPixels, dpi_, 96); }
    const std::wstring& Caption() const { return caption_; }
    void SetCaption(const std::wstring& v);
    TColor Color() const final { return color_; }
    void SetColor(TColor v);
    int ClientWidth() const, ClientHeight() const;
    int HelpContext() const { return helpContext_; }
    HFONT Font() const { return font_; }
    bool Mirrored() const { return mirrored_; }
    bool RightToLeftReading() const { return rightToLeftReading_; }
    SIZE TextExtent(std::wstring_view text) const final;  // one line in the form's font
    // -- Children: the leading ones as they came, then the trailing (OrderedAfterWindowless). Out of
    // 0..ControlCount-1 ERangeError; Controls builds a reserved child, BuiltControl gives null.
    int ControlCount() const final;
    TControl* Controls(int p) const final;
    TControl* BuiltControl(int p) const final;
    // Makes `control` a child, the form's; while OnBuildGroup runs, in the group's next place.
    template <class T>
    T* InsertControl(std::unique_ptr<T> control) {
        T* raw = control.get();
        Adopt(std::unique_ptr<TControl>(std::move(control)));
        return raw;
    }
    // A child that costs a small record (its place, its design bounds) until first needed (drawn,
    // hit, focused, read through Controls); then OnBuildGroup(group) inserts each child of the group
    // in the order reserved. Groups (below 2^29) ascend, reserved whole; BuildReserved: one now.
    void ReserveControl(uint32_t group, const RECT& designBounds, bool orderedAfterWindowless, bool canFocus);
    std::function<void(uint32_t group)> OnBuildGroup;
    void BuildReserved(uint32_t group);
    // Set: a group two pages or more from the view goes back to its records if the owner agrees.
    std::function<bool(uint32_t group)> OnDropGroup;
    // Room for about this many more children in each list, and the room left over given back.
    void ExpectChildren(size_t leading, size_t trailing), TrimChildren();
    // Every child built so far, in child order; builds nothing.
    void ForEachBuilt(const std::function<void(TControl&)>& f) const;
    // The children meeting the client area as scrolled now, in child order; none while hidden or
    // minimised. Costs what is in view, not the count; each pointer stands until its child goes.
    void ControlsInView(std::vector<TControl*>& out) const;
    uint64_t ChildrenVersion() const;  // changes as children are built, freed or moved
    // What ControlsInView depends on: while two stamps are equal, it finds the same controls.
    struct TViewStamp {
        uint64_t children = 0, bounds = 0;
        int top = 0, width = 0, height = 0;
        bool shown = false;
        bool operator==(const TViewStamp&) const = default;
    };
    TViewStamp ViewStamp() const;
    // -- Size and columns (sizing.cpp): the least client size the user may give (96 per inch, 0:
    // the system's); the client width showing `text` whole in the caption font; a widening within
    // the work area (never narrowing, a centred form stays centred); resized; a new DPI taken.
    void SetMinimumClientSize(int width, int height);
    int ClientWidthForCaption(std::wstring_view text) const;
    void WidenClientTo(int width);
    std::function<void()> OnResize, OnDpiChanged;
    // Where a group's children stand beyond their laid-out place (96 pixels per inch), applied as
    // each is built; MoveGroups moves every child, reserved or built, by by(group), and the owner
    // changes GroupShift to match. Read by group: Tab and clients go group by group (columns).
    std::function<POINT(uint32_t group)> GroupShift;
    void MoveGroups(const std::function<POINT(uint32_t group)>& by);
    void SetReadingByGroup(bool v);
    // -- Focus, keys and scrolling (ScrollInView: wholly visible).
    TControl* FocusedControl() const final { return focused_; }
    void SetFocusedControl(TControl* control);
    // A key that works an enabled child's default action (TControl::DoAccessAction) wherever the
    // focus is on the form, a field included; nullptr removes it. `name`: as clients are told it.
    void SetShortcut(UINT vk, TControl* control, const std::wstring& name = {});
    bool IsShortcut(UINT vk) const;
    TControlScrollBar& VertScrollBar() { return vertScrollBar_; }
    void ScrollInView(TControl* control);
    // -- Life. Show: at once, in front (poScreenCenter: centred on the work area of the main form's
    // monitor). Close: OnCloseQuery, OnClose with caHide (caFree releases). Release: once no handler
    // runs. DeleteWhenIdle: now or after the running handler. DoCreate: OnCreate, errors boxed.
    void Show(), BringToFront();
    void KeepPlace() { position_ = poDesigned; }  // from now on neither Show nor a DPI centres it
    bool Visible() const;
    void Close(), Release(), DeleteWhenIdle(), DoCreate();
    std::function<void(TObject* Sender)> OnCreate;
    std::function<void(TObject* Sender, bool& CanClose)> OnCloseQuery;
    std::function<void(TObject* Sender, TCloseAction& Action)> OnClose;
    // The window destroyed by someone else (the form stays); F1 (true, CallHelp set: the
    // platform's help with the form's context).
    std::function<void(TObject* Sender)> OnWindowGone;
    std::function<bool(uint16_t Command, intptr_t Data, bool& CallHelp)> OnHelp;
    // A handler of one message number, posted or sent from any thread, run on the form's (empty: none).
    void SetMessageHandler(UINT msg, std::function<void(TMessage&)> handler);
    // -- Drawing the client area as scrolled now, or one control on the form's colour, into the
    // caller's `dc` at (x, y); a rectangle (content coordinates) repainted at the next paint.
    void PaintClient(HDC dc, int x, int y);
    void PaintControl(TControl& control, HDC dc, int x, int y);
    void InvalidateContent(const RECT& r) final;
    // Held, what children mark changed reaches the system as one rectangle at the outer release.
    void HoldInvalidation(), ReleaseInvalidation();
    // OnBringUpToDate for a stale control, its mark cleared: before reading or drawing it.
    void BringUpToDate(TControl& control);
    std::function<void(TControl& control)> OnBringUpToDate;
    // -- The owner's input: a press a control had (doubleClick: its second), the pointer over
    // another control or none, a key the focused control left (true: used), a character typed.
    std::function<void(TControl& control, bool doubleClick)> OnControlPress;
    std::function<void(TControl* control)> OnMouseOver;
    std::function<bool(UINT vk)> OnKeyDown;
    std::function<void(wchar_t ch)> OnKeyPress;
    std::function<void(TControl* control)> OnFocusChanged;  // to `control`, or to none
    // -- Accessibility clients' view, made on first use (their references outlive the form); what a
    // description adds; a value in the owner's words; a dial's text from a client (empty: none).
    TAccessibleControls& AccessibleControls();
    std::function<std::wstring(TControl& control)> OnAccessDescription;
    std::function<std::wstring(TControl& control)> OnAccessValue;
    TDialValueHook OnDialValue;

private:
    // -- What children and scroll bar ask of it; its views for them (platform/form/form_views.h).
    TForm* Form() final { return this; }
    void ChildBoundsChanged(bool moved, bool vertical) final;
    void ChildAccessChanged(TControl& child, TAccessChange what) final;
    void ChildGone(TControl& child) final;
    const TDialValueHook& DialValueHook() const final { return OnDialValue; }
    int ScrollPage() const final { return clientH_; }
    int ScrollPixelsPerInch() const final { return dpi_; }
    void ScrollChanged(bool moved) final;
    class TChildHost;
    class TAccessView;
    // -- The window's messages, one per message Dispatch does not answer in a line.
    static LRESULT CALLBACK WndProc(HWND, UINT, WPARAM, LPARAM);
    LRESULT Dispatch(UINT msg, WPARAM wp, LPARAM lp);
    LRESULT WmNcDestroy(WPARAM wp, LPARAM lp), WmPaint();
    LRESULT WmWindowPosChanged(WPARAM wp, LPARAM lp), WmColoursChanged(UINT msg, WPARAM wp, LPARAM lp);
    LRESULT WmSize(LPARAM lp), WmVScroll(WPARAM wp);
    LRESULT WmMouseWheel(WPARAM wp, LPARAM lp), WmButtonDown(LPARAM lp, bool doubleClick);
    LRESULT WmMouseMove(WPARAM wp, LPARAM lp), WmMouseLeave();
    LRESULT WmButtonUp(LPARAM lp), WmCaptureLost(UINT msg, WPARAM wp, LPARAM lp);
    LRESULT WmKeyDown(WPARAM wp, LPARAM lp), DpiChanged(WPARAM wp, LPARAM lp), WmGetMinMaxInfo(LPARAM lp);
    bool ScrollKey(UINT vk, bool repeated);
    // The focusable child first or last in Tab's order, in view or of all: a page's or an end's.
    TControl* FocusableInView(bool last) const;
    TControl* FocusableAtEnd(bool last);
    void FocusAfterPage(bool last, bool wholeForm);
    void Help(), TakeFocusFromChild();
    void CentreOnMonitor();  // on the work area of the monitor it opens on, shortened to fit it
    void KeepInWorkArea();   // moved, and shortened, into the work area of the monitor it is on
    void NoteHover(TControl* control, const POINT* pointerAt), FocusNext(bool backwards);
    void CreateFontForDpi(), ResizeClientForDpi(int designWidth, int designHeight);
    void RescaleControls(int oldDpi);
    // -- Children joining and leaving.
    void Adopt(std::unique_ptr<TControl> control), Forget(TControl* control);
    TControl* ControlAt(int contentX, int contentY) const;
    void DropFarGroups();
    // -- The kept page, moved with the content or drawn anew.
    bool PageReady();
    void SetUpSurface(HDC dc) const;
    void BringUpToDateIn(const RECT& clientArea), DrawPage(const RECT& clientArea);
    void InvalidatePage(), RedrawMarked(), DropBuffer(), ScrollPage(), UpdateScrollBar();
    // -- The window and its design.
    HWND hwnd_ = nullptr;
    int dpi_ = 96, designFontHeight_ = -11;
    std::wstring fontName_;
    HFONT font_ = nullptr;
    HICON icon_ = nullptr, iconSmall_ = nullptr;
    std::wstring caption_;
    TColor color_;
    int helpContext_;
    TPosition position_;
    bool mirrored_ = false, rightToLeftReading_ = false;
    int clientW_ = 0, clientH_ = 0;
    int minClientW_ = 0, minClientH_ = 0;  // at 96 pixels per inch
    // Taking the system's size for a new DPI (the minimum leaves it); Tab and clients by group.
    bool systemSizing_ = false, readingByGroup_ = false;
    int pageRepeats_ = -1;  // repeats of a held page key the form scrolled (-1: none)
    bool shown_ = false;  // WS_VISIBLE as last shown or hidden, so that a setter asks no system call
    mutable HDC measureDC_ = nullptr;
    std::map<UINT, std::function<void(TMessage&)>> handlers_;
    // -- The children (a const look builds what it needs, moving none), focus, hover, capture.
    // What grows with the children (their places, the band index), given back whole with the form.
    std::unique_ptr<TPrivateHeap> childHeap_ = std::make_unique<TPrivateHeap>();
    std::unique_ptr<TChildHost> childHost_;
    std::unique_ptr<TChildren> children_;
    TControl *focused_ = nullptr, *captured_ = nullptr, *hovered_ = nullptr;
    bool trackingLeave_ = false;
    struct TShortcut { UINT Key; TControl* Control; std::wstring Name; };
    std::vector<TShortcut> shortcuts_;
    // -- Its life: handlers running; a release posted; destroying; a release come in a handler.
    int handlerDepth_ = 0;
    bool releasePending_ = false, destroying_ = false, deleteDue_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    // -- The scroll bar, as last given to the system (none at first).
    TControlScrollBar vertScrollBar_{*this};
    bool updatingScroll_ = false, sweepPosted_ = false;  // a DropFarGroups posted, not yet run
    SCROLLINFO shownScroll_{0, 0, 0, -1, 0, -1, 0};
    // -- The page last drawn, the scroll position it shows, the area WM_PAINT draws while it does.
    std::unique_ptr<TBackBuffer> buffer_;
    int pageTop_ = 0;
    // DrawPage's, kept so that an area drawn allocates nothing.
    std::vector<uint32_t> drawHits_;
    std::vector<TControl*> drawMeeting_;
    RECT painting_{}, heldInvalid_{};  // what a hold of invalidation has gathered, on the screen
    std::vector<RECT> heldRects_;      // the same, rectangle by rectangle (kHeldRects at most)
    int invalidationHolds_ = 0;
    uint64_t boundsChanges_ = 0;  // children moved or resized, for ViewStamp
    std::unique_ptr<TAccessView> accessView_;
    std::unique_ptr<TAccessibleControls> access_;
};

}  // namespace platform

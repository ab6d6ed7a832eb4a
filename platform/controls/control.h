// The base of every control of a form. None has a window of its own: the form draws them, hit-tests them and
// routes input to them, so that a form can hold far more controls than the system has window
// handles. Knows nothing of hosts or components.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/controls/color.h"
#include "platform/controls/short_text.h"

namespace platform {

class TForm;

class TObject {
public:
    virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

// What an accessibility client is told of a control; each kind fills it in one place
// (its room under platform/controls/). The form adds the focus, availability and visibility states.
struct TAccessInfo {
    long Role = 0;   // ROLE_SYSTEM_*
    long State = 0;  // STATE_SYSTEM_*
    std::wstring Name, Value, Description;
    std::wstring DefaultAction;  // empty: none
};

// What changed of a control, for accessibility clients' events.
enum TAccessChange : uint8_t { acValue = 1, acState = 2, acName = 4 };

class TControl;
class TDial;

// A value given as text by an accessibility client to a dial; returns whether it was taken.
using TDialValueHook = std::function<bool(TDial& dial, const std::wstring& text)>;

// What a control asks of the form that holds it, so that controls need nothing declared above
// them; TForm is its one implementation. Called on the form's thread; what it returns stays the
// form's.
class TControlParent {
public:
    virtual TForm* Form() = 0;
    virtual TColor Color() const = 0;
    virtual int PixelsPerInch() const = 0;
    virtual TControl* FocusedControl() const = 0;
    virtual int ControlCount() const = 0;
    virtual TControl* Controls(int p) const = 0;
    // The child at p if it is built already, else null (a form builds some children late).
    virtual TControl* BuiltControl(int p) const = 0;
    virtual SIZE TextExtent(std::wstring_view text) const = 0;
    // Content coordinates.
    virtual void InvalidateContent(const RECT& r) = 0;
    // A child's bounds changed: it moved (left or top), its vertical extent changed, or both.
    virtual void ChildBoundsChanged(bool moved, bool vertical) = 0;
    // What accessibility clients read of a child changed.
    virtual void ChildAccessChanged(TControl& child, TAccessChange what) = 0;
    // One hook for every dial of the form (a panel sets it once, not per dial), which reads the
    // text itself; empty: a number given to a dial is its position.
    virtual const TDialValueHook& DialValueHook() const = 0;
    // From the child's destructor: it is the form's no more.
    virtual void ChildGone(TControl& child) = 0;

protected:
    ~TControlParent() = default;
};

// Used on its form's thread only (before it joins one, on the thread that made it).
class TControl : public TObject {
public:
    ~TControl() override;
    TControl(const TControl&) = delete;
    TControl& operator=(const TControl&) = delete;
    // From a heap of the controls' own, made with the first and destroyed with the last (any
    // thread): what a closed form's controls took goes back to the system whole.
    static void* operator new(size_t size);
    static void operator delete(void* p) noexcept;

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
    void SetTop(int v) { SetBounds(left_, v, width_, height_); }
    void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
    void SetHeight(int v) { SetBounds(left_, top_, width_, v); }
    // In the form's pixels; before the control joins a form, in pixels at 96 per inch.
    virtual void SetBounds(int left, int top, int width, int height);
    RECT BoundsRect() const { return {left_, top_, left_ + width_, top_ + height_}; }
    // The bounds at 96 pixels per inch, from which the form scales them to its own.
    RECT DesignBounds() const { return design_; }
    int DesignWidth() const { return design_.right - design_.left; }
    int DesignHeight() const { return design_.bottom - design_.top; }
    // The form's pixels per inch (96 outside a form) and a length at 96 in those pixels.
    int PixelsPerInch() const;
    int ScaleValue(int designPixels) const;

    intptr_t Tag() const { return tag_; }
    void SetTag(intptr_t v) { tag_ = v; }

    // Setting Color clears ParentColor; with ParentColor the control shows its form's colour.
    TColor Color() const;
    void SetColor(TColor v);
    bool ParentColor() const { return parentColor_; }
    void SetParentColor(bool v);

    std::wstring Caption() const { return std::wstring(caption_.View()); }
    // The caption without a copy; valid until the caption is next set.
    std::wstring_view CaptionView() const { return caption_.View(); }
    virtual void SetCaption(const std::wstring& v);

    // Font.Color; the font itself is the form's.
    TColor FontColor() const { return fontColor_; }
    void SetFontColor(TColor v);

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool v);

    TForm* Parent() const { return parent_ ? parent_->Form() : nullptr; }

    // The form's child order: first every child for which this is false, in the order they
    // joined, then every child for which it is true, in theirs (dials, progress bars, check
    // boxes). No control has a window of its own either way.
    virtual bool OrderedAfterWindowless() const = 0;
    // Takes the keyboard focus (Tab, a click) and shows it.
    virtual bool CanFocus() const { return false; }
    bool Focused() const;

    // Repaints this control's rectangle (only) at the form's next paint.
    void Invalidate();

    // A live display that refreshes only what is in view leaves the rest stale; the form brings a
    // stale control up to date (TForm::BringUpToDate) before its shown state is read or drawn.
    bool Stale() const { return stale_; }
    void MarkStale() { stale_ = true; }
    // For a control whose shown state was just set in full by its owner.
    void ClearStale() { stale_ = false; }

    // Draws the control into `dc`, whose origin is the control's top-left corner.
    virtual void Paint(HDC dc) = 0;
    // A control whose picture reads one way round only (a digit): a mirrored form draws it
    // unmirrored in its mirrored place.
    virtual bool KeepsOrientation() const { return false; }
    // Paints every pixel of its rectangle: what lies beneath it there needs no drawing.
    virtual bool Opaque() const { return false; }

    // Accessibility: what the control is and shows, its default action, a value set as text.
    virtual TAccessInfo AccessInfo() const;
    // Runs the default action; false when the control has none.
    virtual bool DoAccessAction() { return false; }
    // False when the control takes no value, or not this one.
    virtual bool SetAccessValue(const std::wstring& /*text*/) { return false; }
    // A control without a text of its own is named by (or shows the value of) another control
    // of the same form, such as the label beside it; that control lives as long as this one.
    // The source is told (Labels), so that what it changes is told of this control: a label is
    // no object of its own for accessibility clients.
    void SetAccessNameFrom(TControl* source) {
        accNameFrom_ = source;
        if (source) source->Labels(*this, false);
    }
    void SetAccessValueFrom(TControl* source);
    TControl* AccessNameFrom() const { return accNameFrom_; }
    TControl* AccessValueFrom() const { return accRare_ ? accRare_->valueFrom : nullptr; }
    // The control this one names or shows the value of (a label), or none.
    virtual TControl* Labelled() const { return nullptr; }
    // A name given outright, for a control that has no caption and no label.
    void SetAccessName(const std::wstring& v);
    const std::wstring& AccessName() const;

    // Kept by the form's accessibility: the place in its visual order, and the TAccessChange bits
    // not yet told. Here so that a form of many controls pays no map for them.
    int AccessIndex() const { return accIndex_; }
    void SetAccessIndex(int v) { accIndex_ = v; }
    uint8_t AccessPending() const { return accPending_; }
    void SetAccessPending(uint8_t v) { accPending_ = v; }

    // Input routed by the form; coordinates are the control's own (0,0 = its top-left).
    virtual void MouseDown(int /*x*/, int /*y*/) {}
    virtual void MouseMove(int /*x*/, int /*y*/, bool /*buttonDown*/) {}
    virtual void MouseUp(int /*x*/, int /*y*/) {}
    // Returns true when the control used the wheel (else the form scrolls).
    virtual bool MouseWheel(int /*delta*/) { return false; }
    // Returns true when the control used the key.
    virtual bool KeyDown(UINT /*vk*/) { return false; }

protected:
    TControl(int width, int height);
    // The form holding the control, as far as a control needs it; null outside a form.
    TControlParent* Holder() const { return parent_; }
    // This control names `control` (value: shows its value) for accessibility clients.
    virtual void Labels(TControl& /*control*/, bool /*value*/) {}
    // Called when the control joins a form (its font is then known) and when the form's font
    // changes with its pixels per inch.
    virtual void ParentChanged() {}
    // Tells accessibility clients (through the form) that something they read has changed.
    void AccessChanged(TAccessChange what);
    // The name an accessibility client reads: the given name, the source's caption, the caption.
    std::wstring AccessibleName() const;
    // Its width set (as SetBounds would) where only `part` (the control's own coordinates) shows
    // a difference: the rest is not redrawn.
    void SetWidthRedrawing(int width, const RECT& part);
    // A drawn property set: kept, and the control redrawn; false, and nothing done, when it is so.
    template <class T>
    bool ChangeShown(T& field, const T& v) {
        if (field == v) return false;
        field = v;
        Invalidate();
        return true;
    }

private:
    friend class TForm;
    // Sets the bounds in the form's pixels, leaving the design bounds as they are.
    void ApplyBounds(int left, int top, int width, int height);
    // The design bounds of bounds in the form's pixels.
    void KeepDesign(int left, int top, int width, int height);
    // Sets the bounds to the design bounds at the form's pixels per inch.
    void ApplyScaledDesign();
    // What few controls have (a dial's value label, a name given outright): allocated when
    // given, so that the many controls without it pay one pointer.
    struct TAccessRare {
        TControl* valueFrom = nullptr;
        std::wstring name;
    };
    TAccessRare& AccessRare();
    // Ordered for packing: a form may hold tens of thousands of controls.
    TControlParent* parent_ = nullptr;
    int left_ = 0, top_ = 0, width_, height_;
    RECT design_;
    TControl* accNameFrom_ = nullptr;
    std::unique_ptr<TAccessRare> accRare_;
    intptr_t tag_ = 0;
    TShortText caption_;
    int accIndex_ = -1;         // position in the form's visual order, kept by its accessibility
    TColor color_ = clBtnFace;
    TColor fontColor_ = clWindowText;
    uint8_t accPending_ = 0;    // TAccessChange bits not yet told
    // One byte for the three, so that a kind's own small fields fit in what is left.
    bool parentColor_ : 1 = true;
    bool enabled_ : 1 = true;
    bool stale_ : 1 = false;
};

// Whether a point of the control's own coordinates is inside it.
bool Inside(const TControl& c, int x, int y);

// An empty popup menu, attached to nothing.
class TPopupMenu : public TObject {};

}  // namespace platform

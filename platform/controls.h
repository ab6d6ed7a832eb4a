// Controls of a form. None has a window of its own: the form draws them, hit-tests them and
// routes input to them, so that a form can hold far more controls than the system has window
// handles. Knows nothing of hosts or components.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Colour values in 0x00BBGGRR form; a value with the top byte 0x80 names a system colour.
using TColor = uint32_t;
constexpr TColor clBlack = 0x000000;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clGray = 0x808080;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clWindowText = 0x80000008;
constexpr TColor clBtnFace = 0x8000000F;
// The colour to draw with: a system colour resolved, any other value as it is.
COLORREF ColorToRGB(TColor color);

class TForm;

class TObject {
public:
    virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

// A text in 16 bytes, for a form of tens of thousands of controls with short captions, where a
// std::wstring takes 32: up to 7 units inline, a longer one on the heap. Its length is kept, so
// that any character may be in it.
class TShortText {
public:
    TShortText() = default;
    ~TShortText();
    TShortText(const TShortText&) = delete;
    TShortText& operator=(const TShortText&) = delete;
    std::wstring_view View() const;
    void Assign(std::wstring_view v);

private:
    static constexpr size_t kInline = 7;
    static constexpr wchar_t kOnHeap = 0xFFFF;
    // The last unit: the inline length, or kOnHeap with the text's address in the first four
    // units and its length in the next two.
    wchar_t* Heap() const;
    alignas(8) wchar_t units_[8] = {};
};

// What an accessibility client is told of a control; each kind fills it in one place
// (platform/control_access.cpp). The form adds the focus, availability and visibility states.
struct TAccessInfo {
    long Role = 0;   // ROLE_SYSTEM_*
    long State = 0;  // STATE_SYSTEM_*
    std::wstring Name, Value, Description;
    std::wstring DefaultAction;  // empty: none
};

// What changed of a control, for accessibility clients' events.
enum TAccessChange : uint8_t { acValue = 1, acState = 2, acName = 4 };

class TControl;
class TJvDialButton;

// A number given by an accessibility client to a dial; returns whether it was taken.
using TDialValueHook = std::function<bool(TJvDialButton& dial, double value)>;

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
    virtual SIZE TextExtent(std::wstring_view text) const = 0;
    // Content coordinates.
    virtual void InvalidateContent(const RECT& r) = 0;
    // A child's bounds changed: it moved (left or top), its vertical extent changed, or both.
    virtual void ChildBoundsChanged(bool moved, bool vertical) = 0;
    // What accessibility clients read of a child changed.
    virtual void ChildAccessChanged(TControl& child, TAccessChange what) = 0;
    // One hook for every dial of the form (a panel sets it once, not per dial); empty: a number
    // given to a dial is its position.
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

    // Accessibility: what the control is and shows, its default action, a value set as text.
    virtual TAccessInfo AccessInfo() const;
    // Runs the default action; false when the control has none.
    virtual bool DoAccessAction() { return false; }
    // False when the control takes no value, or not this one.
    virtual bool SetAccessValue(const std::wstring& /*text*/) { return false; }
    // A control without a text of its own is named by (or shows the value of) another control
    // of the same form, such as the label beside it; that control lives as long as this one.
    void SetAccessNameFrom(TControl* source) { accNameFrom_ = source; }
    void SetAccessValueFrom(TControl* source);
    TControl* AccessNameFrom() const { return accNameFrom_; }
    TControl* AccessValueFrom() const { return accRare_ ? accRare_->valueFrom : nullptr; }
    // A name given outright, for a control that has no caption and no label.
    void SetAccessName(const std::wstring& v);
    const std::wstring& AccessName() const;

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
    // Called when the control joins a form (its font is then known) and when the form's font
    // changes with its pixels per inch.
    virtual void ParentChanged() {}
    // Tells accessibility clients (through the form) that something they read has changed.
    void AccessChanged(TAccessChange what);
    // The name an accessibility client reads: the given name, the source's caption, the caption.
    std::wstring AccessibleName() const;

private:
    friend class TForm;
    friend class TFormAccessibility;
    // Sets the bounds in the form's pixels, leaving the design bounds as they are.
    void ApplyBounds(int left, int top, int width, int height);
    // Sets the bounds to the design bounds at the form's pixels per inch (platform/dpi.cpp).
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

// A round LED; lit shows ColorOn, unlit ColorOff. 17 x 17.
class TJvLED : public TControl {
public:
    TJvLED();
    bool Status() const { return status_; }
    void SetStatus(bool v);
    TColor ColorOn() const { return colorOn_; }
    void SetColorOn(TColor v);
    TColor ColorOff() const { return colorOff_; }
    void SetColorOff(TColor v);
    bool OrderedAfterWindowless() const override { return false; }
    void Paint(HDC dc) override;
    TAccessInfo AccessInfo() const override;

private:
    bool status_ = false;
    TColor colorOn_ = clLime;
    TColor colorOff_ = clGray;
};

enum TFrameStyle : uint8_t { fsRegular, fsNone };

// A push button that latches when GroupIndex is not 0 and AllowAllUp is set: a click flips Down,
// then calls OnClick. Setting Down in code calls nothing. Disabled: greyed and deaf to clicks.
// Without AllowAllUp a click only puts it down, releasing the buttons of its group on the form.
class TJvTransparentButton : public TControl {
public:
    TJvTransparentButton();
    bool Down() const { return down_; }
    void SetDown(bool v);
    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int v) { groupIndex_ = v; }
    bool AllowAllUp() const { return allowAllUp_; }
    void SetAllowAllUp(bool v) { allowAllUp_ = v; }
    int BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int v);
    TFrameStyle FrameStyle() const { return frameStyle_; }
    void SetFrameStyle(TFrameStyle v);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool v);
    TNotifyEvent OnClick;

    // What a user's click does (also when the form routes a mouse click here).
    void Click();

    bool OrderedAfterWindowless() const override { return false; }
    void Paint(HDC dc) override;
    TAccessInfo AccessInfo() const override;
    bool DoAccessAction() override;
    void MouseDown(int x, int y) override;
    void MouseUp(int x, int y) override;

private:
    bool down_ = false;
    bool pressed_ = false;
    int groupIndex_ = 0;
    bool allowAllUp_ = false;
    int borderWidth_ = 1;
    TFrameStyle frameStyle_ = fsRegular;
    bool transparent_ = true;
};

enum TDialPointerShape : uint8_t { psLine, psTriangle, psDot };
enum TDialTickStyle : uint8_t { tsNone, tsAuto };

// A rotary knob, 51 x 51, range Min to Max (0 to 100 by default). Turned by mouse drag around the
// knob, the wheel, and the keys once focused (arrows by 1, Page Up/Down by a tenth of the range,
// Home, End). OnChange follows every change of Position, from code or from the user.
// The pointer shows PointerColorOn while the dial is enabled, PointerColorOff while not.
class TJvDialButton : public TControl {
public:
    TJvDialButton();
    int Position() const { return position_; }
    // Kept within Min to Max (set to the nearer end).
    void SetPosition(int v);
    int DefaultPos() const { return defaultPos_; }
    void SetDefaultPos(int v) { defaultPos_ = v; }
    int Min() const { return min_; }
    int Max() const { return max_; }
    void SetMin(int v);
    void SetMax(int v);
    TDialPointerShape PointerShape() const { return pointerShape_; }
    void SetPointerShape(TDialPointerShape v);
    TDialTickStyle TickStyle() const { return tickStyle_; }
    void SetTickStyle(TDialTickStyle v);
    TColor PointerColorOn() const { return pointerColorOn_; }
    void SetPointerColorOn(TColor v);
    TColor PointerColorOff() const { return pointerColorOff_; }
    void SetPointerColorOff(TColor v);
    TNotifyEvent OnChange;

    bool OrderedAfterWindowless() const override { return true; }
    bool CanFocus() const override { return true; }
    void Paint(HDC dc) override;
    TAccessInfo AccessInfo() const override;
    // A number; what it means is the form's dial value hook's, else it is a position.
    bool SetAccessValue(const std::wstring& text) override;
    void MouseDown(int x, int y) override;
    void MouseMove(int x, int y, bool buttonDown) override;
    bool MouseWheel(int delta) override;
    bool KeyDown(UINT vk) override;

private:
    void TurnTo(int x, int y);
    // Turns in 64 bits, kept within Min to Max: a step past either end of the 32-bit range
    // stays at that end.
    void MoveTo(int64_t v);
    int64_t Span() const;
    int position_ = 0;
    int defaultPos_ = 0;
    int min_ = 0, max_ = 100;
    TDialPointerShape pointerShape_ = psLine;
    TDialTickStyle tickStyle_ = tsAuto;
    TColor pointerColorOn_ = clBlack;
    TColor pointerColorOff_ = clBlack;
};

class TJvSegmentedLEDDisplay;

// One seven-segment digit. Text: a digit character or empty, optionally followed by the locale's
// decimal separator, which lights the point when UseDP is set.
class TJv7SegmentedLEDDigit {
public:
    explicit TJv7SegmentedLEDDigit(TJvSegmentedLEDDisplay& display) : display_(display) {}
    std::wstring Text() const { return std::wstring(text_.View()); }
    void SetText(const std::wstring& v);
    bool UseDP() const { return useDP_; }
    void SetUseDP(bool v);

private:
    TJvSegmentedLEDDisplay& display_;
    TShortText text_;
    bool useDP_ = false;
};

class TJvSegmentedLEDDigits {
public:
    explicit TJvSegmentedLEDDigits(TJvSegmentedLEDDisplay& display) : display_(display) {}
    TJv7SegmentedLEDDigit* Add();
    int Count() const { return first_ ? 1 + static_cast<int>(rest_.size()) : 0; }
    // Throws std::out_of_range outside 0..Count-1.
    TJv7SegmentedLEDDigit* operator[](int i) const;

private:
    TJvSegmentedLEDDisplay& display_;
    // Most displays have one digit: it needs no array.
    std::unique_ptr<TJv7SegmentedLEDDigit> first_;
    std::vector<std::unique_ptr<TJv7SegmentedLEDDigit>> rest_;
};

// A row of seven-segment digits; the display sizes itself to its digits (each 20 x 30).
class TJvSegmentedLEDDisplay : public TControl {
public:
    TJvSegmentedLEDDisplay();
    TJvSegmentedLEDDigits& Digits() { return digits_; }
    // The display's text: its digits' texts one after the other; setting it fills the digits.
    std::wstring Text() const;
    void SetText(const std::wstring& v);
    TColor SegmentLitColor() const { return litColor_; }
    void SetSegmentLitColor(TColor v);
    TColor SegmentUnlitColor() const { return unlitColor_; }
    void SetSegmentUnlitColor(TColor v);
    int DigitWidth() const { return 20; }
    int DigitHeight() const { return 30; }

    bool OrderedAfterWindowless() const override { return false; }
    void Paint(HDC dc) override;
    TAccessInfo AccessInfo() const override;

private:
    friend class TJv7SegmentedLEDDigit;
    friend class TJvSegmentedLEDDigits;
    void DigitsChanged();
    TJvSegmentedLEDDigits digits_{*this};
    TColor litColor_ = clLime;
    TColor unlitColor_ = clGray;
};

enum TProgressBarOrientation : uint8_t { pbHorizontal, pbVertical };
enum TProgressBarState : uint8_t { pbsNormal, pbsError, pbsPaused };

// A bar graph, range Min to Max (0 to 100); 150 wide and as high as the system's vertical
// scroll-bar arrow. The error state draws the bar in the usual error red.
class TJvProgressBar : public TControl {
public:
    TJvProgressBar();
    int Position() const { return position_; }
    // Kept within Min to Max.
    void SetPosition(int v);
    int Min() const { return min_; }
    int Max() const { return max_; }
    void SetMin(int v);
    void SetMax(int v);
    TProgressBarOrientation Orientation() const { return orientation_; }
    void SetOrientation(TProgressBarOrientation v);
    TColor BarColor() const { return barColor_; }
    void SetBarColor(TColor v);
    TColor BackgroundColor() const { return backgroundColor_; }
    void SetBackgroundColor(TColor v);
    TProgressBarState State() const { return state_; }
    void SetState(TProgressBarState v);

    bool OrderedAfterWindowless() const override { return true; }
    void Paint(HDC dc) override;
    TAccessInfo AccessInfo() const override;

private:
    int position_ = 0;
    int min_ = 0, max_ = 100;
    TColor barColor_ = 0xD77800;
    TColor backgroundColor_ = clBtnFace;
    TProgressBarOrientation orientation_ = pbHorizontal;
    TProgressBarState state_ = pbsNormal;
};

// A check box with its caption at its right; 97 x 17. Setting Checked to a new state calls
// OnClick, as a user's toggle (mouse, Space) does.
class TCheckBox : public TControl {
    // First, in the room the control's own fields leave.
    bool checked_ = false;
    bool pressed_ = false;

public:
    TCheckBox();
    bool Checked() const { return checked_; }
    void SetChecked(bool v);
    // What a user's click or Space does: the other state, when enabled.
    void Toggle();
    TNotifyEvent OnClick;

    bool OrderedAfterWindowless() const override { return true; }
    bool CanFocus() const override { return true; }
    void Paint(HDC dc) override;
    TAccessInfo AccessInfo() const override;
    bool DoAccessAction() override;
    void MouseDown(int x, int y) override;
    void MouseUp(int x, int y) override;
    bool KeyDown(UINT vk) override;
};

// A text in the form's font, sized to its text (65 x 17 before it has one).
class TLabel : public TControl {
public:
    TLabel();
    void SetCaption(const std::wstring& v) override;
    bool OrderedAfterWindowless() const override { return false; }
    void Paint(HDC dc) override;
    TAccessInfo AccessInfo() const override;

protected:
    void ParentChanged() override;

private:
    void AutoSize();
};

// An empty popup menu, attached to nothing.
class TPopupMenu : public TObject {};

}  // namespace platform

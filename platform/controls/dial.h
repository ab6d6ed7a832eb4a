// The dial's room: a rotary knob, its paint, its mouse, wheel and keys, and the value an
// accessibility client reads or gives.
#pragma once

#include <windows.h>

#include "platform/controls/control.h"
#include "platform/controls/range.h"

namespace platform {

enum TDialPointerShape : uint8_t { psLine, psTriangle, psDot };
enum TDialTickStyle : uint8_t { tsNone, tsAuto };

// A rotary knob, 51 x 51, range Min to Max (0 to 100 by default). Turned by mouse drag around the
// knob, the wheel, and the keys once focused (arrows by 1, Page Up/Down by a tenth of the range,
// Home, End). OnChange follows every change of Position, from code or from the user.
// The pointer shows PointerColorOn while the dial is enabled, PointerColorOff while not.
class TDial : public TControl {
public:
    TDial();
    int Position() const { return position_; }
    // Kept within Min to Max (set to the nearer end).
    void SetPosition(int v);
    int DefaultPos() const { return defaultPos_; }
    void SetDefaultPos(int v) { defaultPos_ = v; }
    int Min() const { return range_.min; }
    int Max() const { return range_.max; }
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
    // Read by the form's dial value hook where it has one, else a number that is a position.
    bool SetAccessValue(const std::wstring& text) override;
    void MouseDown(int x, int y) override;
    void MouseMove(int x, int y, bool buttonDown) override;
    bool MouseWheel(int delta) override;
    bool KeyDown(UINT vk) override;

private:
    // The pointer at fraction f of the sweep, on a knob of radius `knob` centred at (cx, cy).
    void PaintPointer(HDC dc, double cx, double cy, double knob, double f, COLORREF pointer);
    void TurnTo(int x, int y);
    // Turns in 64 bits, kept within Min to Max: a step past either end of the 32-bit range
    // stays at that end.
    void MoveTo(int64_t v);
    int64_t Span() const;
    int position_ = 0;
    int defaultPos_ = 0;
    TIntRange range_;
    TDialPointerShape pointerShape_ = psLine;
    TDialTickStyle tickStyle_ = tsAuto;
    TColor pointerColorOn_ = clBlack;
    TColor pointerColorOff_ = clBlack;
};

}  // namespace platform

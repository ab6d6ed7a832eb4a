// The LED's room: a round lamp, its paint and what accessibility clients read of it.
#pragma once

#include <windows.h>

#include "platform/controls/control.h"

namespace platform {

// A round LED, 17 x 17: lit, a lamp filled with ColorOn; unlit, a hollow ring in a dark shade of
// ColorOff, so that the two differ by their shape as well as their colour.
class TLed : public TControl {
public:
    TLed();
    bool Status() const { return status_; }
    void SetStatus(bool v);
    TColor ColorOn() const { return colorOn_; }
    void SetColorOn(TColor v);
    TColor ColorOff() const { return colorOff_; }
    void SetColorOff(TColor v);
    bool OrderedAfterWindowless() const override { return false; }
    // An indicator takes the focus, so that a keyboard reaches its tip, and changes nothing.
    bool CanFocus() const override { return true; }
    void Paint(HDC dc) override;
    bool Opaque() const override { return true; }
    TAccessInfo AccessInfo() const override;

private:
    void PaintLamp(HDC dc);
    bool status_ = false;
    TColor colorOn_ = clLime;
    TColor colorOff_ = clGray;
};

}  // namespace platform

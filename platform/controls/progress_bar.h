// The bar graph's room: its paint and the position and state accessibility clients read.
#pragma once

#include <windows.h>

#include "platform/controls/control.h"
#include "platform/controls/range.h"

namespace platform {

enum TProgressBarOrientation : uint8_t { pbHorizontal, pbVertical };
enum TProgressBarState : uint8_t { pbsNormal, pbsError, pbsPaused };

// A bar graph, range Min to Max (0 to 100); 150 wide and as high as the system's vertical
// scroll-bar arrow. The error state draws the bar in the usual error red, and hatches the whole
// track, so that it shows without its colour, also where the bar is empty.
class TBarGraph : public TControl {
public:
    TBarGraph();
    int Position() const { return position_; }
    // Kept within Min to Max.
    void SetPosition(int v);
    int Min() const { return range_.min; }
    int Max() const { return range_.max; }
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
    // The peak-hold mark: a thin line at `v` (kept within Min to Max) in the bar's colour, darker,
    // drawn while the value is below it.
    bool HasPeak() const { return hasPeak_; }
    int Peak() const { return peak_; }
    void SetPeak(int v);
    void ClearPeak();

    bool OrderedAfterWindowless() const override { return true; }
    // An indicator takes the focus, so that a keyboard reaches its tip, and changes nothing.
    bool CanFocus() const override { return true; }
    void Paint(HDC dc) override;
    // Its frame and its track cover it, once it is more than its frame.
    bool Opaque() const override { return Width() > 2 && Height() > 2; }
    // The peak-hold mark: two pixels wide, ending at the peak's position along `inner`.
    void PaintPeak(HDC dc, const RECT& inner, long long length, bool horizontal) const;
    TAccessInfo AccessInfo() const override;

private:
    int position_ = 0;
    TIntRange range_;
    TColor barColor_ = 0xD77800;
    TColor backgroundColor_ = clBtnFace;
    TProgressBarOrientation orientation_ = pbHorizontal;
    TProgressBarState state_ = pbsNormal;
    bool hasPeak_ = false;
    int peak_ = 0;
};

}  // namespace platform

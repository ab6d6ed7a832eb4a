// A form's vertical scroll bar: the height of its content, the position shown, and the range at
// 96 pixels per inch from which a change of DPI scales it again. Knows its form only as the
// target below.
#pragma once

namespace platform {

// What a scroll bar asks of the form it scrolls; the form implements it.
class TScrollTarget {
public:
    // The height of the client area: what one page shows.
    virtual int ScrollPage() const = 0;
    virtual int ScrollPixelsPerInch() const = 0;
    // The range or position changed: the system's bar follows; `moved`: the content moved too.
    virtual void ScrollChanged(bool moved) = 0;

protected:
    ~TScrollTarget() = default;
};

// VertScrollBar: Range is the height of the scrollable content. On its form's thread.
class TControlScrollBar {
public:
    explicit TControlScrollBar(TScrollTarget& target) : target_(target) {}
    TControlScrollBar(const TControlScrollBar&) = delete;
    TControlScrollBar& operator=(const TControlScrollBar&) = delete;

    int Range() const { return range_; }
    void SetRange(int v);
    int Position() const { return position_; }
    void SetPosition(int v);
    bool Visible() const;  // shown while Range exceeds the client height

    // For the form. A position past the last page goes back to it; true when it moved.
    bool ClampToPage();
    // The range from its 96-per-inch design at `dpi`, the position in the same ratio as from
    // `oldDpi`; nothing is told to the target.
    void Rescale(int dpi, int oldDpi);

private:
    TScrollTarget& target_;
    int range_ = 0;
    int designRange_ = 0;  // the range at 96 pixels per inch
    int position_ = 0;
};

}  // namespace platform

// The form's back buffer: an off-screen canvas in the form's font that keeps the page last drawn,
// its pixels those of the client area at the same coordinates. What no longer shows the form is
// marked and redrawn at the next paint; the rest is blitted as it is. Kept for the form's life:
// making a bitmap per paint costs more than the paint of a few controls. Knows nothing of the form.
#pragma once

#include <windows.h>

#include <vector>

namespace platform {

class TBackBuffer {
public:
    TBackBuffer(int width, int height, HFONT font);
    ~TBackBuffer();
    TBackBuffer(const TBackBuffer&) = delete;
    TBackBuffer& operator=(const TBackBuffer&) = delete;

    int Width() const { return w_; }
    int Height() const { return h_; }
    // The canvas; without a bitmap (Usable false) when the system refused one.
    HDC DC() const { return dc_; }
    bool Usable() const { return bitmap_ != nullptr; }

    // What is to be redrawn, in the page's coordinates: all of it when new.
    void MarkDirty(const RECT& r);
    void MarkAllDirty() { allDirty_ = true; }
    bool Dirty() const { return allDirty_ || !dirty_.empty(); }
    // The rectangles to redraw within `page` (all of it, or the ones marked, the nearest merged
    // when many), no longer marked from here on.
    std::vector<RECT> TakeDirty(const RECT& page);
    // The page's pixels moved down by dy (up for a negative dy) within `page`, for a scroll; the
    // strip uncovered is marked.
    void Scroll(int dy, const RECT& page);

private:
    int w_, h_;
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ oldBitmap_, oldFont_;
    bool allDirty_ = true;
    std::vector<RECT> dirty_;
};

}  // namespace platform

// The form's back buffer: an off-screen canvas in the form's font, drawn into and then copied in
// one blit. Kept for the form's life: making a bitmap per paint costs more than the paint of a
// few controls. Knows nothing of the form.
#pragma once

#include <windows.h>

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

private:
    int w_, h_;
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ oldBitmap_, oldFont_;
};

}  // namespace platform

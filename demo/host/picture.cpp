/*
 * Takes a window's pixels into a Picture, answers questions about their colours and writes them
 * out as PNG. Both capture functions go through Grab, which paints a marker colour first and so
 * can tell a real drawing from an untouched one. A failed capture comes back with no pixels, and
 * SavePng turns that into an error. Pixels are stored red-high, while lookups and counts use
 * COLORREF, which is blue-high.
 */
#include "demo/host/picture.h"

#include <algorithm>

#include "platform/picture.h"

namespace demohost {

COLORREF Picture::ClientPixel(int x, int y) const {
    const int px = client.x + x, py = client.y + y;
    // Also covers a picture with neither size nor pixels: with width 0 no px passes, so the index
    // below is never formed.
    if (px < 0 || py < 0 || px >= width || py >= height) return CLR_INVALID;
    const uint32_t p = pixels[static_cast<size_t>(py) * width + px];
    // Swaps the byte order: a stored 0x00FF8000 comes back as 0x000080FF.
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

int Picture::CountColor(const RECT& r, COLORREF color) const {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (ClientPixel(x, y) == color) ++n;
    // Points outside the picture read as CLR_INVALID, so a rectangle reaching over the edge just
    // counts fewer.
    return n;
}

namespace {

// Pixels of a picture as large as the window, filled by `draw`; false when it drew nothing.
template <class Draw>
bool Grab(int w, int h, std::vector<uint32_t>& out, Draw draw) {
    // A colour no window draws with, to tell whether anything was drawn.
    constexpr uint32_t kUntouched = 0x00FE01FE;
    bool ok = false;
    platform::TPicture picture = platform::RenderPicture(w, h, [&](HDC dc) {
        const RECT all{0, 0, w, h};
        SetBkColor(dc, RGB(0xFE, 0x01, 0xFE));
        ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &all, nullptr, 0, nullptr);
        ok = draw(dc);
    });
    out = std::move(picture.Pixels);
    // One changed pixel is enough; a call that reports success yet leaves the marker everywhere
    // still counts as nothing drawn.
    const bool drawn = std::any_of(out.begin(), out.end(), [](uint32_t v) { return v != kUntouched; });
    return ok && drawn;
}

}  // namespace

Picture CaptureWindow(HWND window) {
    Picture picture;
    RECT client{};
    if (!GetClientRect(window, &client)) return picture;
    const int w = client.right, h = client.bottom;
    if (w <= 0 || h <= 0) return picture;
    picture.width = w;
    picture.height = h;
    // Drawn by the window itself: right also when another window covers it.
    if (Grab(w, h, picture.pixels, [&](HDC dc) { return PrintWindow(window, dc, PW_CLIENTONLY) != FALSE; }))
        return picture;
    const bool fromScreen = Grab(w, h, picture.pixels, [&](HDC dc) {
        HDC source = GetDC(window);
        const bool ok = BitBlt(dc, 0, 0, w, h, source, 0, 0, SRCCOPY) != FALSE;
        ReleaseDC(window, source);
        return ok;
    });
    // Width and height stay set after a failure; Empty() looks at the pixels alone.
    if (!fromScreen) picture.pixels.clear();
    return picture;
}

Picture CaptureScreenArea(HWND window) {
    Picture picture;
    RECT r{};
    if (!GetWindowRect(window, &r)) return picture;
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return picture;
    picture.width = w;
    picture.height = h;
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    // The picture starts at the window's corner, so a frame 8 wide and a caption 31 high give
    // client = (8, 31).
    picture.client = {origin.x - r.left, origin.y - r.top};
    const bool ok = Grab(w, h, picture.pixels, [&](HDC dc) {
        HDC screen = GetDC(nullptr);
        const bool copied = BitBlt(dc, 0, 0, w, h, screen, r.left, r.top, SRCCOPY) != FALSE;
        ReleaseDC(nullptr, screen);
        return copied;
    });
    if (!ok) picture.pixels.clear();
    return picture;
}

bool SavePng(const Picture& picture, const std::wstring& path, std::wstring& error) {
    if (picture.Empty()) {
        error = L"no picture";
        return false;
    }
    // The project's own PNG writer (the system's imaging codecs).
    platform::TPicture png;
    png.Width = picture.width;
    png.Height = picture.height;
    png.Pixels = picture.pixels;
    if (png.SaveToPng(path)) return true;
    error = L"the PNG file could not be written";
    return false;
}

}  // namespace demohost

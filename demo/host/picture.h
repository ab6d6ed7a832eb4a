// Pictures of a window as it draws itself, kept as pixels to check and saved as PNG files.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace demohost {

struct Picture {
    int width = 0, height = 0;
    POINT client{0, 0};            // where the client area's (0,0) lies in the picture
    std::vector<uint32_t> pixels;  // top-down rows of 0x00RRGGBB

    bool Empty() const { return pixels.empty(); }
    // The pixel at client coordinates (x, y) as a 0x00BBGGRR colour; CLR_INVALID outside.
    COLORREF ClientPixel(int x, int y) const;
    // Pixels of colour `color` (0x00BBGGRR) in the client rectangle r.
    int CountColor(const RECT& r, COLORREF color) const;
};

// The window's client area, drawn by the window itself (PrintWindow); where that draws nothing,
// the window's part of the screen. Without its frame: the window draws none into a picture.
Picture CaptureWindow(HWND window);
// The window's part of the screen, frame and all, as the user sees it (covering windows too).
Picture CaptureScreenArea(HWND window);

// Writes the picture as a PNG file with the system's imaging codecs (COM initialised on
// this thread). Returns false, with `error`, when nothing could be written.
bool SavePng(const Picture& picture, const std::wstring& path, std::wstring& error);

}  // namespace demohost

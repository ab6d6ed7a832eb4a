// Pictures of forms, controls and windows as they draw themselves: pixels to check, PNG files to
// look at (WIC). Host-side only: the library draws nothing into pictures.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {
class TForm;
class TControl;
}  // namespace platform

namespace hostkit {

struct TPicture {
    int Width = 0, Height = 0;
    std::vector<uint32_t> Pixels;  // top-down rows, each pixel 0x00RRGGBB as a DIB holds it
    POINT Client{0, 0};            // where the client area's (0,0) lies in the picture

    bool Empty() const { return Pixels.empty(); }
    // The pixel at (x, y) in 0x00BBGGRR form, comparable with a TColor; CLR_INVALID outside.
    COLORREF Pixel(int x, int y) const;
    // The same at client coordinates.
    COLORREF ClientPixel(int x, int y) const { return Pixel(Client.x + x, Client.y + y); }
    // Pixels of colour `color` (0x00BBGGRR) in the client rectangle r.
    int CountColor(const RECT& r, COLORREF color) const;
    // Writes the picture as a PNG file; false when it could not be written.
    bool SaveToPng(const std::wstring& path) const;
};

// A PNG file read back with the system's decoder; empty when it does not read.
TPicture ReadPng(const std::wstring& path);

// A picture of width x height pixels, drawn by `draw` into a 32-bit device context.
TPicture RenderPicture(int width, int height, const std::function<void(HDC)>& draw);

// The form's client area as shown now (its current scroll position).
TPicture CaptureForm(platform::TForm& form);
// The form as the user sees it: its frame and caption around the client area, drawn by hand
// where the system's print leaves the frame out.
TPicture CaptureFramedForm(platform::TForm& form);
// One control drawn alone, on its form's colour.
TPicture CaptureControl(platform::TControl& control);

// Any window's client area, drawn by the window itself (PrintWindow); where that draws nothing,
// the window's part of the screen. Without its frame: the window draws none into a picture.
TPicture CaptureClientArea(HWND window);
// The window's part of the screen, frame and all, as the user sees it (covering windows too).
TPicture CaptureScreenArea(HWND window);
// What the window draws at a point of its client area when asked to print it (WM_PRINTCLIENT):
// right also when another window covers it.
COLORREF PrintedPixel(HWND window, int x, int y);

}  // namespace hostkit

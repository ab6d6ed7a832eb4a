// Pictures of forms and controls: pixels to check, PNG files to look at (WIC).
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

class TForm;
class TControl;

struct TPicture {
    int Width = 0, Height = 0;
    std::vector<uint32_t> Pixels;  // top-down rows, each pixel 0x00RRGGBB as a DIB holds it
    // The pixel at (x, y) in 0x00BBGGRR form, comparable with a TColor.
    COLORREF Pixel(int x, int y) const;
    // Writes the picture as a PNG file; false when it could not be written.
    bool SaveToPng(const std::wstring& path) const;
};

// A picture of width x height pixels, drawn by `draw` into a 32-bit device context.
TPicture RenderPicture(int width, int height, const std::function<void(HDC)>& draw);

// The form's client area as shown now (its current scroll position).
TPicture CaptureForm(TForm& form);
// The form as the user sees it: its frame and caption around the client area.
TPicture CaptureWindow(TForm& form);
// One control drawn alone, on its form's colour.
TPicture CaptureControl(TControl& control);

}  // namespace platform

// Colours of controls and forms.
#pragma once

#include <windows.h>

#include <cstdint>

namespace platform {

// Colour values in 0x00BBGGRR form; a value with the top byte 0x80 names a system colour.
using TColor = uint32_t;
constexpr TColor clBlack = 0x000000;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clGray = 0x808080;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clWindowText = 0x80000008;
constexpr TColor clBtnFace = 0x8000000F;
// The colour to draw with: a system colour resolved, any other value as it is.
COLORREF ColorToRGB(TColor color);

}  // namespace platform

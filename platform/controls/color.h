// Colours of controls and forms.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>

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

// High contrast (SPI_GETHIGHCONTRAST, HCF_HIGHCONTRASTON): forms and controls then paint every
// part in the system's colour for what it is, not in their own. The setting is read once and
// again when a form hears that it or the system's colours changed. On the forms' thread.
bool HighContrast();
void RereadHighContrast();
// Where the system cannot switch high contrast on (Wine), tests give the flag here; nullopt:
// the system's again.
void SetHighContrastForTesting(std::optional<bool> on);

// What a part of a control is, for the system colour it takes in high contrast.
enum class TPart : uint8_t {
    Back,  // what the form and its controls stand on: the window colour
    Text,  // captions, outlines, pointers and marks: window text
    Lit,   // what is on or filled (a lit LED or segment, a bar): highlight
    Gray,  // what is disabled: gray text
    Face,  // a button's or a dial's face: button face
};
// The colour of a part: `own` (the control's own colour, resolved), or in high contrast the
// system's colour of the part.
COLORREF PartColor(TPart part, COLORREF own);

}  // namespace platform

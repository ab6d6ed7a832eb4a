// What the panel takes from the string table when it is made: the platform's words for assistive
// technology, and the face that shows every text of the host's language.
#pragma once

#include <string>

#include "platform/text/ui_texts.h"

namespace varnodelt {

// The panel's design face and height (at 96 pixels per inch).
inline constexpr wchar_t kDesignFace[] = L"MS Sans Serif";
inline constexpr int kDesignFontHeight = -11;

// The platform's texts in the host's language. On the host's thread, as every lookup.
platform::TUiTexts PlatformTexts();

// The face the panel draws in for the host's language: the design's where it has every glyph of
// the language's texts, else the script's fallback.
std::wstring PanelFace();

// The caption while a run is recorded: the caption, the mark and the word. The panel's width is
// made for it, so that it shows whole.
std::wstring RecordingCaption(const std::wstring& caption);

}  // namespace varnodelt

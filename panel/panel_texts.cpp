#include "panel/panel_texts.h"

#include "boundary/module_state.h"
#include "boundary/texts.h"
#include "platform/screen/font_fallback.h"

namespace varnodelt {

platform::TUiTexts PlatformTexts() {
    platform::TUiTexts t;
    t.Lit = LangStr(kTextLit);
    t.Dark = LangStr(kTextDark);
    t.Press = LangStr(kTextPress);
    t.Check = LangStr(kTextCheck);
    t.Uncheck = LangStr(kTextUncheck);
    t.Error = LangStr(kTextError);
    t.Paused = LangStr(kTextPaused);
    return t;
}

std::wstring PanelFace() {
    // Every text of the language, and the digits and signs of the numbers that fill them in.
    std::wstring sample = L"0123456789.,+-E";
    for (uint16_t n : kFixedTexts) sample += LangStr(n);
    for (uint16_t n : kPanelTexts) sample += LangStr(n);
    return platform::FallbackFace(kDesignFace, LanguageScript(NumLg), sample, kDesignFontHeight);
}

std::wstring RecordingCaption(const std::wstring& caption) { return caption + L" \u25CF " + LangStr(kTextRecording); }

}  // namespace varnodelt

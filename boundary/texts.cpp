/*
 * Looks up a text by language and number, then fills values into it, with NumLg as the shared
 * state that picks both the text and its reading direction. LangStr may rewrite NumLg; FillIn and
 * KeptLeftToRight read it afresh at each call.
 */
#include "boundary/texts.h"

#include <windows.h>

#include <algorithm>
#include <array>

#include "boundary/module_state.h"
#include "platform/text/reading_order.h"

namespace varnodelt {

bool LanguageAccepted(uint16_t lang) {
    static constexpr std::array<uint16_t, 13> kAccepted = {1, 4, 7, 9, 10, 12, 13, 16, 17, 22, 25, 33, 57};
    return std::find(kAccepted.begin(), kAccepted.end(), lang) != kAccepted.end();
}

std::wstring LangStr(uint16_t n) {
    if (!LanguageAccepted(NumLg)) NumLg = 9;
    // Each language owns a block of 1000 ids: text 12 in language 9 is 9012. An n of 1000 or more
    // would land in another block.
    const UINT id = NumLg * 1000u + n;
    // With a zero size LoadStringW hands out the resource's own characters and their exact
    // count, blanks at either end included.
    const wchar_t* text = nullptr;
    const int length = LoadStringW(ThisModule(), id, reinterpret_cast<LPWSTR>(&text), 0);
    if (length <= 0 || text == nullptr) return {};
    return std::wstring(text, static_cast<size_t>(length));
}

bool ReadsRightToLeft(uint16_t lang) { return lang == 1 || lang == 13; }

std::wstring KeptLeftToRight(std::wstring numberWithUnit) {
    if (!ReadsRightToLeft(NumLg)) return numberWithUnit;
    return platform::IsolatedLeftToRight(numberWithUnit);
}

std::wstring FillIn(std::wstring_view text, std::initializer_list<std::wstring_view> values) {
    const bool isolate = ReadsRightToLeft(NumLg);
    std::wstring out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        // "%3" gives k = 2. "%0" gives -1, which wraps to a huge size_t, so the single test k < 9
        // rejects characters on both sides of 1..9.
        const size_t k = i + 1 < text.size() && c == L'%' ? static_cast<size_t>(text[i + 1] - L'1') : ~size_t{0};
        if (k < 9) {
            // A place holder without a value vanishes: "%3" with two values adds nothing.
            if (k < values.size()) out += isolate ? platform::IsolatedFirstStrong(values.begin()[k]) : values.begin()[k];
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

platform::TScript LanguageScript(uint16_t lang) {
    using platform::TScript;
    switch (lang) {
        case 1: return TScript::Arabic;
        case 4: return TScript::TraditionalChinese;
        case 13: return TScript::Hebrew;
        case 17: return TScript::Japanese;
        case 25: return TScript::Cyrillic;
        case 57: return TScript::Devanagari;
        // Language 9 ends here too; a new language in another script needs its own case.
        default: return TScript::Latin;
    }
}

}  // namespace varnodelt

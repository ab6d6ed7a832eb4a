#include "boundary/texts.h"

#include <windows.h>

#include <algorithm>
#include <array>

#include "boundary/module_state.h"

namespace varnodelt {

bool LanguageAccepted(uint16_t lang) {
    static constexpr std::array<uint16_t, 13> kAccepted = {1, 4, 7, 9, 10, 12, 13, 16, 17, 22, 25, 33, 57};
    return std::find(kAccepted.begin(), kAccepted.end(), lang) != kAccepted.end();
}

std::wstring LangStr(uint16_t n) {
    if (!LanguageAccepted(NumLg)) NumLg = 9;
    const UINT id = NumLg * 1000u + n;
    // With a zero size LoadStringW hands out the resource's own characters and their exact
    // count, blanks at either end included.
    const wchar_t* text = nullptr;
    const int length = LoadStringW(ThisModule(), id, reinterpret_cast<LPWSTR>(&text), 0);
    if (length <= 0 || text == nullptr) return {};
    return std::wstring(text, static_cast<size_t>(length));
}

}  // namespace varnodelt

/*
 * Builds the view's menu items and turns a chosen command back into settings. Both directions go
 * through kDigitChoices: an item's place there is its command's offset from kMenuViewFirst, so the
 * two agree however the list is edited.
 */
#include "run/base/view_menu.h"

#include <iterator>
#include <string>

#include "boundary/text_numbers.h"
#include "boundary/texts.h"

namespace varnodelt {

namespace {

constexpr int kDigitChoices[] = {3, 4, 6, 0};  // 0: exact
// The switch takes the id just after the digit choices: four choices use 640 to 643, so it is 644
// and moves when a choice is added.
constexpr UINT kMenuShowValues = kMenuViewFirst + static_cast<UINT>(std::size(kDigitChoices));

}  // namespace

void AppendViewMenu(HMENU menu, const TViewSettings& view) {
    HMENU digits = CreatePopupMenu();
    if (digits == nullptr) return;
    for (size_t k = 0; k < std::size(kDigitChoices); ++k) {
        const int n = kDigitChoices[k];
        const std::wstring item = n == 0 ? LangStr(kTextDigitsExact) : std::to_wstring(n);
        AppendMenuW(digits, MF_STRING | (view.digits == n ? MF_CHECKED : 0), kMenuViewFirst + k, item.c_str());
    }
    const std::wstring title = LangStr(kTextDigits);
    // The menu owns the submenu from here on, and destroys it with itself.
    if (!AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(digits), title.c_str())) DestroyMenu(digits);
    const std::wstring show = LangStr(kTextShowValues);
    AppendMenuW(menu, MF_STRING | (view.valuesOnFace ? MF_CHECKED : 0), kMenuShowValues, show.c_str());
}

std::optional<TViewSettings> ViewAfter(UINT cmd, TViewSettings view) {
    // This range check also keeps the index below inside kDigitChoices.
    if (cmd >= kMenuViewFirst && cmd < kMenuShowValues) {
        view.digits = kDigitChoices[cmd - kMenuViewFirst];
        return view;
    }
    if (cmd == kMenuShowValues) {
        // `view` is a copy, so the caller's settings change only when it stores the result.
        view.valuesOnFace = !view.valuesOnFace;
        return view;
    }
    return std::nullopt;
}

}  // namespace varnodelt

// The words the platform's controls say of themselves to assistive technology (values, default
// actions, states). English until the layer above, which owns the localized texts, hands in its
// own. Knows nothing of hosts or components.
#pragma once

#include <string>

namespace platform {

struct TUiTexts {
    std::wstring Lit = L"lit";          // an LED's value while on
    std::wstring Dark = L"dark";        // and while off
    std::wstring Press = L"Press";      // a button's default action
    std::wstring Check = L"Check";      // a check box's default action while clear
    std::wstring Uncheck = L"Uncheck";  // and while checked
    std::wstring Error = L"error";      // a bar graph's states
    std::wstring Paused = L"paused";
};

// The texts in force. Read and set on the thread that runs the forms; a form's clients read the
// texts in force when they ask.
const TUiTexts& UiTexts();
void SetUiTexts(TUiTexts texts);

}  // namespace platform

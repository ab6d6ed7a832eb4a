// What each kind of control is to an accessibility client: role, name, value, states, default
// action, and the value it takes. The form adds focus, availability and visibility.
#include <oleacc.h>

#include <cmath>
#include <cwchar>

#include "platform/controls.h"
#include "platform/sysutils.h"
#include "platform/ui_texts.h"

namespace platform {

namespace {

std::wstring Number(int v) { return std::to_wstring(v); }

// A number as a person types it: the locale's decimal separator or a point, blanks around.
bool ParseNumber(const std::wstring& text, double& out) {
    // The copy carries a point wherever the locale's separator stood, so in a comma locale "2,5"
    // and "2.5" both reach wcstod as "2.5".
    std::wstring t;
    for (wchar_t c : text) t += c == DecimalSeparator() ? L'.' : c;
    const wchar_t* begin = t.c_str();
    wchar_t* end = nullptr;
    const double v = std::wcstod(begin, &end);
    // wcstod leaves end at the start when it finds no number, which covers empty and blank text.
    if (end == begin) return false;
    while (*end == L' ' || *end == L'\t') ++end;
    // Anything but blanks after the number refuses the whole text, so "12 dB" fails. Infinity
    // passes here and is left to the caller.
    if (*end != 0 || std::isnan(v)) return false;
    out = v;
    return true;
}

}  // namespace

TControl::TAccessRare& TControl::AccessRare() {
    if (!accRare_) accRare_ = std::make_unique<TAccessRare>();
    return *accRare_;
}

void TControl::SetAccessValueFrom(TControl* source) {
    // Clearing a source that was never set allocates nothing, but an existing block must still
    // take the null.
    if (source || accRare_) AccessRare().valueFrom = source;
}

void TControl::SetAccessName(const std::wstring& v) {
    if (!v.empty() || accRare_) AccessRare().name = v;
}

const std::wstring& TControl::AccessName() const {
    // A shared empty string lets this return a reference even for a control without the rare
    // block.
    static const std::wstring none;
    return accRare_ ? accRare_->name : none;
}

std::wstring TControl::AccessibleName() const {
    // A name set explicitly wins, then the caption of the control named as source, then the
    // control's own caption.
    if (!AccessName().empty()) return AccessName();
    return accNameFrom_ ? accNameFrom_->Caption() : Caption();
}

TAccessInfo TControl::AccessInfo() const { return {ROLE_SYSTEM_CLIENT, 0, AccessibleName(), {}, {}, {}}; }

TAccessInfo TJvLED::AccessInfo() const {
    return {ROLE_SYSTEM_INDICATOR, STATE_SYSTEM_READONLY, AccessibleName(), status_ ? UiTexts().Lit : UiTexts().Dark, {}, {}};
}

TAccessInfo TJvTransparentButton::AccessInfo() const {
    const long state = down_ || pressed_ ? STATE_SYSTEM_PRESSED : 0;
    return {ROLE_SYSTEM_PUSHBUTTON, state, AccessibleName(), {}, {}, UiTexts().Press};
}

bool TJvTransparentButton::DoAccessAction() {
    if (!Enabled()) return false;
    // Click does the group handling and calls OnClick as for the mouse. It returns nothing, so
    // Enabled is tested above to give the client an answer.
    Click();
    return true;
}

TAccessInfo TJvDialButton::AccessInfo() const {
    // The value label, when the dial has one, shows the value with its unit.
    const std::wstring value = AccessValueFrom() ? AccessValueFrom()->Caption() : Number(position_);
    return {ROLE_SYSTEM_SLIDER, 0, AccessibleName(), value, {}, {}};
}

bool TJvDialButton::SetAccessValue(const std::wstring& text) {
    double v;
    if (!Enabled() || !ParseNumber(text, v)) return false;
    // The hook gets the number before any rounding or clamping, even an infinite one, and its
    // answer is final.
    if (Holder() && Holder()->DialValueHook()) return Holder()->DialValueHook()(*this, v);
    if (!std::isfinite(v)) return false;
    // Rounding and clamping happen in double, since casting a value outside int's range is
    // undefined. With limits 0 and 100, 250.7 becomes 251 and then 100.
    SetPosition(static_cast<int>(std::fmax(std::fmin(std::nearbyint(v), max_), min_)));
    return true;
}

TAccessInfo TJvSegmentedLEDDisplay::AccessInfo() const {
    return {ROLE_SYSTEM_STATICTEXT, STATE_SYSTEM_READONLY, AccessibleName(), Text(), {}, {}};
}

TAccessInfo TJvProgressBar::AccessInfo() const {
    long state = STATE_SYSTEM_READONLY;
    std::wstring description;
    if (state_ == pbsError) {
        state |= STATE_SYSTEM_ALERT_HIGH;
        description = UiTexts().Error;
    } else if (state_ == pbsPaused) {
        state |= STATE_SYSTEM_ALERT_MEDIUM;
        description = UiTexts().Paused;
    }
    return {ROLE_SYSTEM_PROGRESSBAR, state, AccessibleName(), Number(position_), description, {}};
}

TAccessInfo TCheckBox::AccessInfo() const {
    // The action names what the next toggle does, so it is the opposite of the state.
    return {ROLE_SYSTEM_CHECKBUTTON, checked_ ? STATE_SYSTEM_CHECKED : 0, AccessibleName(), {}, {},
            checked_ ? UiTexts().Uncheck : UiTexts().Check};
}

bool TCheckBox::DoAccessAction() {
    if (!Enabled()) return false;
    Toggle();
    return true;
}

TAccessInfo TLabel::AccessInfo() const {
    return {ROLE_SYSTEM_STATICTEXT, STATE_SYSTEM_READONLY, AccessibleName(), {}, {}, {}};
}

}  // namespace platform

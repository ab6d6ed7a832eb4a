/*
 * Each call asks Windows for the user's locale afresh and keeps nothing between calls.
 */
#include "platform/text/sysutils.h"

#include <windows.h>

namespace platform {

wchar_t DecimalSeparator() {
    wchar_t buf[8] = {};
    // The returned count includes the closing null, so 2 means one character; a longer separator
    // is cut to its first.
    if (GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, buf, 8) > 1) return buf[0];
    return L'.';
}

std::wstring FloatToStr(double value) { return FloatToStr(value, DecimalSeparator()); }

std::wstring ShortDateText() {
    wchar_t buf[128] = {};
    int n = GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_SHORTDATE, nullptr, nullptr, buf, 128, nullptr);
    return n > 0 ? std::wstring(buf) : std::wstring();
}

std::wstring LongTimeText() {
    wchar_t buf[128] = {};
    int n = GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, 0, nullptr, nullptr, buf, 128);
    return n > 0 ? std::wstring(buf) : std::wstring();
}

}  // namespace platform

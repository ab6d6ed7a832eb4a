// The run time's exceptions and its number, date and time texts in the user's locale (the
// numbers themselves in numbers.h, which needs no system). Knows nothing of hosts or components.
#pragma once

#include <string>

#include "platform/text/errors.h"
#include "platform/text/numbers.h"

namespace platform {

// FloatToStr(value, separator) with the locale's decimal separator.
std::wstring FloatToStr(double value);

// The user's locale: decimal separator, and the current date and time in its short date and
// long time formats.
wchar_t DecimalSeparator();
std::wstring ShortDateText();
std::wstring LongTimeText();

}  // namespace platform

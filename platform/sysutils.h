// The run time's exceptions and its number, date and time texts.
// Knows nothing of hosts or components.
#pragma once

#include <stdexcept>
#include <string>

namespace platform {

// Base of the run time's errors; Message is what the standard error box shows.
class Exception : public std::exception {
public:
    explicit Exception(std::wstring message);
    const std::wstring& Message() const { return message_; }
    const char* what() const noexcept override { return narrow_.c_str(); }

private:
    std::wstring message_;
    std::string narrow_;
};

// An index outside its array or a value narrowed outside its type's range.
class ERangeError : public Exception {
public:
    ERangeError() : Exception(L"Range check error") {}
};

// A Double in the run time's general format: 15 significant digits, shortest form,
// the locale's decimal separator; "NAN", "INF", "-INF".
std::wstring FloatToStr(double value);

// The user's locale: decimal separator, and the current date and time in its short date and
// long time formats.
wchar_t DecimalSeparator();
std::wstring ShortDateText();
std::wstring LongTimeText();

// The nearest whole number, halves to the even neighbour, whatever rounding mode the calling
// thread has set (nearbyint and rint follow it). Infinities and NaN come back unchanged.
double RoundHalfEven(double value);
// RoundHalfEven; ERangeError when the result is not a number or lies outside the signed 32-bit
// range.
int RoundToInt32(double value);
// Cuts toward zero; ERangeError outside the signed 32-bit range (NaN included).
int TruncToInt32(double value);

}  // namespace platform

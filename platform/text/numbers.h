// Numbers as the run time has them, without the system: the general text of a Double with a
// given decimal separator, rounding halves to even, narrowing to 32 bits with its range checked.
// sysutils.h gives the same text in the user's locale.
#pragma once

#include <string>

#include "platform/text/errors.h"

namespace platform {

// A Double in the run time's general format: 15 significant digits, shortest form, `separator`
// before the fraction; "NAN", "INF", "-INF".
std::wstring FloatToStr(double value, wchar_t separator);
// FloatToStr's text appended to `out`, without a string of its own: for a text of many numbers.
void AppendFloatText(std::wstring& out, double value, wchar_t separator);

// The nearest whole number, halves to the even neighbour, whatever rounding mode the calling
// thread has set (nearbyint and rint follow it). Infinities and NaN come back unchanged.
double RoundHalfEven(double value);
// RoundHalfEven; ERangeError when the result is not a number or lies outside the signed 32-bit
// range.
int RoundToInt32(double value);
// Cuts toward zero; ERangeError outside the signed 32-bit range (NaN included).
int TruncToInt32(double value);
// position x step + origin, as plainly computed; where the product alone would overflow while the
// sum is finite (a range of finite bounds whose width nears the largest double), the sum of the
// halves doubled instead, so that a finite range gives finite values.
double StepValue(double position, double step, double origin);

}  // namespace platform

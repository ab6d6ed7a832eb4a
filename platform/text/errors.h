// The run time's exceptions. Knows nothing of windows, so that the logic that raises them also
// builds outside the cross-compiler.
#pragma once

#include <stdexcept>
#include <string>

namespace platform {

// Base of the run time's errors; Message is what the standard error box shows, what() the same
// text in UTF-8.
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

}  // namespace platform

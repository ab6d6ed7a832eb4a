// Linked into every test program: a crash ends the program at once with the exception's code,
// instead of waiting in Wine's debugger until the test's timeout.
#include <windows.h>

namespace {

LONG WINAPI EndAtOnce(EXCEPTION_POINTERS* info) {
    TerminateProcess(GetCurrentProcess(), info->ExceptionRecord->ExceptionCode);
    return EXCEPTION_EXECUTE_HANDLER;
}

const bool installed = [] {
    SetUnhandledExceptionFilter(EndAtOnce);
    return true;
}();

}  // namespace

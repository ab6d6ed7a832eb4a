// A window class of the library's own, registered for as long as the module is mapped: a plug-in
// unloaded and loaded again must not find a class whose window procedure points into the
// unloaded image. Knows no form and no control.
#pragma once

#include <windows.h>

namespace platform {

// Registered at construction (atom 0 if refused), unregistered at destruction; meant as a
// function's static, made on the first window's thread. `name` must outlive it.
class TWindowClass {
public:
    TWindowClass(const wchar_t* name, WNDPROC proc, UINT style);
    ~TWindowClass();
    TWindowClass(const TWindowClass&) = delete;
    TWindowClass& operator=(const TWindowClass&) = delete;

    bool Registered() const { return atom_ != 0; }
    HINSTANCE Instance() const { return instance_; }

private:
    const wchar_t* name_;
    HINSTANCE instance_;
    ATOM atom_ = 0;
};

}  // namespace platform

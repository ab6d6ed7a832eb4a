// A window class of the library's own, registered for as long as the module is mapped: a plug-in
// unloaded and loaded again must not find a class whose window procedure points into the
// unloaded image. Knows no form and no control.
#pragma once

#include <windows.h>

#include "platform/module/entry.h"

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

// The window procedure of a class whose every window belongs to one object of type T, the one
// given as CreateWindowEx's last argument. T lets this function reach (a friend declaration):
//   void Attach(HWND)  at WM_NCCREATE, the window's first message;
//   void Detach()      at WM_NCDESTROY, its last: the object is forgotten, the system ends it;
//   LRESULT Dispatch(UINT, WPARAM, LPARAM)  every message in between, under the library's
//                      floating-point state.
// Runs on the window's thread, for every message; the system owns what it passes.
template <class T>
LRESULT CALLBACK ObjectWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    CallerScope caller;  // first: it ends after every other local
    if (msg == WM_NCCREATE) {
        auto* created = static_cast<T*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
        created->Attach(hwnd);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
    }
    auto* self = reinterpret_cast<T*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (msg == WM_NCDESTROY && self) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        self->Detach();
        self = nullptr;
    }
    if (!self) return DefWindowProcW(hwnd, msg, wp, lp);
    FloatingPointScope fp;
    return self->Dispatch(msg, wp, lp);
}

}  // namespace platform

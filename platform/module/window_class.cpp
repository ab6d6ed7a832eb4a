#include "platform/module/window_class.h"

#include "platform/module/entry.h"

namespace platform {

TWindowClass::TWindowClass(const wchar_t* name, WNDPROC proc, UINT style) : name_(name), instance_(ThisModule()) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = style;
    wc.lpfnWndProc = proc;
    wc.hInstance = instance_;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = name_;
    atom_ = RegisterClassExW(&wc);
}

TWindowClass::~TWindowClass() {
    if (atom_) UnregisterClassW(name_, instance_);
}

}  // namespace platform

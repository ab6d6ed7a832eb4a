// Shared helpers of the platform tests: the panel's form design, real input messages, pictures.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>

#include "platform/module/application.h"
#include "platform/form/form.h"
#include "hostkit/picture.h"

namespace fixture {

inline platform::TFormDesign PanelDesign() {
    platform::TFormDesign d;
    d.Caption = L"Panel";
    d.ClientWidth = 204;
    d.ClientHeight = 506;
    d.Color = platform::clSilver;
    d.BorderStyle = platform::bsDialog;
    d.FormStyle = platform::fsStayOnTop;
    d.Position = platform::poScreenCenter;
    d.HelpContext = 77;
    return d;
}

// A shown panel form; tests add controls and send it input.
class FormTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<platform::TForm>(PanelDesign());
        form->Show();
        UpdateWindow(form->Handle());
    }
    void TearDown() override {
        form.reset();
        platform::Application.ProcessMessages();
    }

    template <class T>
    T* Add(int left, int top) {
        T* c = form->InsertControl(std::make_unique<T>());
        c->SetLeft(left);
        c->SetTop(top);
        return c;
    }

    HWND Hwnd() const { return form->Handle(); }
    int Pos() const { return form->VertScrollBar().Position(); }

    // Client coordinates of a point of a control (its own coordinates), after scrolling.
    POINT ClientOf(const platform::TControl& c, int x, int y) const { return {c.Left() + x, c.Top() + y - Pos()}; }

    void Down(POINT p) { SendMessageW(Hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y)); }
    void Move(POINT p, bool button) {
        SendMessageW(Hwnd(), WM_MOUSEMOVE, button ? MK_LBUTTON : 0, MAKELPARAM(p.x, p.y));
    }
    void Up(POINT p) { SendMessageW(Hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y)); }
    void Click(const platform::TControl& c, int x, int y) {
        POINT p = ClientOf(c, x, y);
        Down(p);
        Up(p);
    }
    void ClickCentre(const platform::TControl& c) { Click(c, c.Width() / 2, c.Height() / 2); }

    void Wheel(POINT client, int delta) {
        POINT s = client;
        ClientToScreen(Hwnd(), &s);
        SendMessageW(Hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(static_cast<short>(delta))),
                     MAKELPARAM(s.x, s.y));
    }

    void Key(UINT vk, bool repeat = false) {
        LPARAM lp = 1 | (static_cast<LPARAM>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC)) << 16);
        if (repeat) lp |= 1 << 30;
        SendMessageW(Hwnd(), WM_KEYDOWN, vk, lp);
        if (vk == VK_SPACE) SendMessageW(Hwnd(), WM_CHAR, L' ', lp);
        if (!repeat) SendMessageW(Hwnd(), WM_KEYUP, vk, lp | (1 << 30) | (1u << 31));
    }

    // Holds Shift down in the thread's key state, as the system does for a real Shift key.
    static void SetShift(bool down) {
        BYTE keys[256];
        GetKeyboardState(keys);
        keys[VK_SHIFT] = keys[VK_LSHIFT] = down ? 0x80 : 0;
        SetKeyboardState(keys);
    }

    std::unique_ptr<platform::TForm> form;
};

// Pixels of a colour in a rectangle of a picture.
inline int CountColour(const hostkit::TPicture& pic, COLORREF c, RECT r) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (pic.Pixel(x, y) == c) ++n;
    return n;
}

}  // namespace fixture

/*
 * Turns a mouse click, a key or an accessible action into one call of the derived class's Press.
 */
#include "platform/controls/pressable.h"

namespace platform {

bool TPressable::DoAccessAction() {
    if (!Enabled()) return false;
    Press();
    return true;
}

void TPressable::MouseDown(int, int) {
    if (!Enabled()) return;
    pressed_ = true;
    Invalidate();
}

void TPressable::MouseUp(int x, int y) {
    if (!pressed_) return;
    // Cleared before Press, which therefore runs with the button no longer sunk.
    pressed_ = false;
    Invalidate();
    if (Inside(*this, x, y)) Press();
}

bool TPressable::KeyDown(UINT vk) {
    if (!PressKey(vk)) return false;
    Press();
    return true;
}

}  // namespace platform

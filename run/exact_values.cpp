// The exact-value aids attached to the panel's input, and which control belongs to which
// component.
#include "run/exact_values.h"

#include "boundary/module_state.h"
#include "panel/fen_varnodelt.h"

#include "platform/controls/dial.h"
#include "platform/controls/label.h"

namespace varnodelt {

using namespace platform;

TExactValues::TExactValues(TFenVarnodelt& panel) : panel_(panel), entry_(panel), hint_(panel) {
    panel.OnControlPress = [this](TControl& c, bool doubleClick) { Pressed(c, doubleClick); };
    panel.OnMouseOver = [this](TControl* c) {
        hint_.PointerOver(c != nullptr && !entry_.IsOpen() && ComponentOf(*c) >= 0 ? c : nullptr);
    };
    panel.OnKeyDown = [this](UINT vk) { return KeyDown(vk); };
    panel.OnKeyPress = [this](wchar_t ch) { TypeAhead(ch); };
    hint_.TextFor = [this](TControl& c) { return TipText(c); };
    entry_.OnAccept = [this](const std::wstring& text) { AcceptEntry(text); };
    entry_.OnCancel = [this] { entryDial_ = -1; };
    entry_.OnChangeWhileRefused = [this](const std::wstring& text) { RecheckEntry(text); };
}

TExactValues::~TExactValues() {
    panel_.OnControlPress = nullptr;
    panel_.OnMouseOver = nullptr;
    panel_.OnKeyDown = nullptr;
    panel_.OnKeyPress = nullptr;
}

const std::vector<TExactValues::Slot>& TExactValues::Slots() {
    // Construction adds every control before any input arrives; a later count is a rebuild.
    const int n = panel_.ControlCount();
    if (n == slotsFor_) return slots_;
    slotsFor_ = n;
    slots_.assign(static_cast<size_t>(Visu().Count()), Slot{});
    for (int p = 0; p < n; ++p) {
        TControl* c = panel_.Controls(p);
        const intptr_t t = c->Tag();
        if (c == panel_.LedFoncTrl || c == panel_.AM || t < 0 || t >= static_cast<intptr_t>(slots_.size())) continue;
        if (auto* label = dynamic_cast<TLabel*>(c))
            slots_[t].ValueLabel = label;
        else
            slots_[t].Control = c;
    }
    return slots_;
}

intptr_t TExactValues::ComponentOf(TControl& control) {
    const std::vector<Slot>& slots = Slots();
    const intptr_t t = control.Tag();
    if (t < 0 || t >= static_cast<intptr_t>(slots.size())) return -1;
    const Slot& s = slots[t];
    return s.Control == &control || (s.ValueLabel == &control && s.Control != nullptr) ? t : -1;
}

void TExactValues::Pressed(TControl& control, bool doubleClick) {
    hint_.Cancel();
    const intptr_t t = ComponentOf(control);
    if (t < 0) return;
    auto* dial = dynamic_cast<TJvDialButton*>(Slots()[t].Control);
    if (dial == nullptr || !dial->Enabled()) return;
    if (&control == Slots()[t].ValueLabel || doubleClick) BeginEntry(*dial);
}

bool TExactValues::KeyDown(UINT vk) {
    hint_.Cancel();
    switch (vk) {
        case VK_RETURN:
            if (auto* dial = dynamic_cast<TJvDialButton*>(panel_.FocusedControl());
                dial != nullptr && ComponentOf(*dial) >= 0) {
                BeginEntry(*dial);
                return true;
            }
            return false;
        case VK_F3: FindNext(); return true;
        case 'C':
            if (GetKeyState(VK_CONTROL) >= 0) return false;
            CopyTable();
            return true;
        default: return false;
    }
}

}  // namespace varnodelt

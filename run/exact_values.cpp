// The exact-value aids attached to the panel's input, and which control belongs to which
// component.
#include "run/exact_values.h"

#include "boundary/module_state.h"
#include "panel/fen_varnodelt.h"
#include "run/component_controls.h"

namespace varnodelt {

using namespace platform;

TExactValues::TExactValues(TFenVarnodelt& panel, TComponentControls& components)
    : panel_(panel), components_(components), entry_(panel), hint_(panel) {
    panel.OnControlPress = [this](TControl& c, bool doubleClick) { Pressed(c, doubleClick); };
    panel.OnMouseOver = [this](TControl* c) {
        // The hint gets null over a control of no component, and also while the entry field is
        // open, so that no tip is asked for then.
        hint_.PointerOver(c != nullptr && !entry_.IsOpen() && ComponentOf(*c) >= 0 ? c : nullptr);
    };
    panel.OnKeyDown = [this](UINT vk) { return KeyDown(vk); };
    panel.OnKeyPress = [this](wchar_t ch) { TypeAhead(ch); };
    hint_.TextFor = [this](TControl& c) { return TipText(c); };
    entry_.OnAccept = [this](const std::wstring& text) { AcceptEntry(text); };
    // -1 is also the starting value: no dial has an entry under way.
    entry_.OnCancel = [this] { entryDial_ = -1; };
    entry_.OnChangeWhileRefused = [this](const std::wstring& text) { RecheckEntry(text); };
}

// The panel's handlers hold this object's address, so they are emptied before it goes; the panel
// must therefore still exist here.
TExactValues::~TExactValues() {
    panel_.OnControlPress = nullptr;
    panel_.OnMouseOver = nullptr;
    panel_.OnKeyDown = nullptr;
    panel_.OnKeyPress = nullptr;
}

TComponentControls::Slot TExactValues::SlotOf(intptr_t t) { return components_.At(static_cast<size_t>(t)); }

intptr_t TExactValues::ComponentOf(TControl& control) { return components_.ComponentOf(control); }

// Null covers two cases alike: a control without a kind, and a kind without TakeNumber.
const TControlKind* TExactValues::TypedKind(TControl& control) {
    const TControlKind* kind = components_.KindOf(control);
    return kind != nullptr && kind->TakeNumber != nullptr ? kind : nullptr;
}

// A press on a value label counts for its dial: both lead to the same component, whose slot gives
// the dial.
void TExactValues::Pressed(TControl& control, bool doubleClick) {
    hint_.Cancel();
    const intptr_t t = ComponentOf(control);
    if (t < 0) return;
    const TComponentControls::Slot slot = SlotOf(t);
    TControl* dial = slot.Control;
    if (TypedKind(*dial) == nullptr || !dial->Enabled()) return;
    // One press on the label opens the field, while the dial itself needs a double click.
    if (&control == slot.ValueLabel || doubleClick) BeginEntry(*dial);
}

// Returns true for a key acted on here; Enter on a control that takes no typed number returns
// false.
bool TExactValues::KeyDown(UINT vk) {
    hint_.Cancel();
    switch (vk) {
        case VK_RETURN:
            if (TControl* dial = panel_.FocusedControl(); dial != nullptr && TypedKind(*dial) != nullptr) {
                BeginEntry(*dial);
                return true;
            }
            return false;
        case VK_F3: FindNext(); return true;
        case 'C':
            // GetKeyState is negative while the key is down, so a C without Ctrl is not taken
            // here.
            if (GetKeyState(VK_CONTROL) >= 0) return false;
            CopyTable();
            return true;
        default: return false;
    }
}

}  // namespace varnodelt

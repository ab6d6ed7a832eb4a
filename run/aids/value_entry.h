// A dial's value typed in a field over its value label: the value goes the way a turn goes. On
// the panel's thread.
#pragma once

#include <cstdint>
#include <string>

#include "platform/popups/edit.h"

namespace platform {
class TControl;
}

namespace varnodelt {

class TFenVarnodelt;
class TComponentControls;
struct TControlKind;

class TDialEntry {
public:
    // The field is a child of the panel's window, hidden until Begin; lives as long as the panel.
    TDialEntry(TFenVarnodelt& panel, TComponentControls& components);
    TDialEntry(const TDialEntry&) = delete;
    TDialEntry& operator=(const TDialEntry&) = delete;

    // The kind of the component whose own control this is, when it takes a typed number; else null.
    const TControlKind* TypedKind(platform::TControl& control);
    // Opens the field over the value label of `dial` (a control TypedKind answers), holding its
    // sent value.
    void Begin(platform::TControl& dial);
    // Enter in the field: the typed value goes to the dial, or the field shows why it cannot.
    void Accept(const std::wstring& text);
    // A refused text edited: the reason goes once the text reads.
    void Recheck(const std::wstring& text);
    const platform::TInPlaceEdit& Field() const { return field_; }

private:
    TFenVarnodelt& panel_;
    TComponentControls& components_;
    platform::TInPlaceEdit field_;
    intptr_t dial_ = -1;  // the component whose value is being typed
};

}  // namespace varnodelt

/*
 * Maps components to the panel's controls and back, and keeps a table of their names. A control's
 * Tag gives only a candidate index: the slot under it must hold that very control before the index
 * or the kind is answered.
 */
#include "run/base/component_controls.h"

#include "boundary/host_tables.h"
#include "boundary/module_state.h"
#include "panel/fen_varnodelt.h"

namespace varnodelt {

using namespace platform;

size_t TComponentControls::Count() const { return static_cast<size_t>(Visu().Count()); }

bool TComponentControls::HasControl(size_t t) const { return panel_.HasControl(static_cast<intptr_t>(t)); }

TComponentControls::Slot TComponentControls::At(size_t t) {
    return panel_.ComponentControls(static_cast<intptr_t>(t));
}

intptr_t TComponentControls::ComponentOf(TControl& control) {
    // A control that exists is built: its component's slot is known without building anything.
    const intptr_t t = control.Tag();
    const Slot s = panel_.BuiltControls(t);
    // A label counts only while its slot also has a control.
    return s.Control == &control || (s.ValueLabel == &control && s.Control != nullptr) ? t : -1;
}

const TControlKind* TComponentControls::KindOf(TControl& control) {
    const intptr_t t = control.Tag();
    if (panel_.BuiltControls(t).Control != &control) return nullptr;
    return panel_.KindOf(t);
}

const TNameTable& TComponentControls::Names() {
    // A full table is reused; a differing count rebuilds it.
    if (names_.Count() == Count()) return names_;
    names_.Clear();
    try {
        // Components without a control still add an entry, so index t stays component t.
        for (size_t t = 0; t < Count(); ++t) names_.Add(HasControl(t) ? ComponentName(RefAc[t]) : std::wstring());
    } catch (...) {
        names_.Clear();  // built whole or not at all
        throw;
    }
    return names_;
}

}  // namespace varnodelt

// The hover tip's text: the component's name and the value of its control.
#include "boundary/module_state.h"
#include "boundary/texts.h"
#include "panel/fen_varnodelt.h"
#include "run/component_controls.h"
#include "run/exact_values.h"
#include "run/math_lock.h"

namespace varnodelt {

using namespace platform;

std::wstring TExactValues::TipText(TControl& control) {
    const intptr_t t = ComponentOf(control);
    if (t < 0) return L"";
    // The tip may be asked for on a dial's value label. From here on the component's own control
    // is used, since KindOf gives null for a label.
    TControl& shown = *SlotOf(t).Control;
    panel_.BringUpToDate(shown);
    const TTypeCompoDonVisual d = Visu()[t];
    const TControlKind* kind = components_.KindOf(shown);
    if (kind == nullptr) return L"";
    double value;
    if (kind->TipShowsSent) {
        value = RefAc[t].TypeEnvCtrl;
    } else {
        // The mutex covers just this one read and is released at the brace, before the text is put
        // together. Without it the tip stays empty.
        MathLockGuard lock;
        if (!lock.Held()) return L"";
        value = RefAc[t].TypeRecCtrl;
    }
    return FillIn(LangStr(kTextTip), {ComponentName(RefAc[t]), kind->TipValue(d, value)});
}

}  // namespace varnodelt

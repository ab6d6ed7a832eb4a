#include "run/control_tips.h"

#include "boundary/host_tables.h"
#include "boundary/module_state.h"
#include "boundary/texts.h"
#include "panel/control_kinds.h"
#include "panel/fen_varnodelt.h"
#include "run/component_controls.h"
#include "run/math_lock.h"

namespace varnodelt {

using namespace platform;

TValueTips::TValueTips(TFenVarnodelt& panel, TComponentControls& components)
    : panel_(panel), components_(components), hint_(panel) {
    hint_.TextFor = [this](TControl& c) { return TipText(c); };
}

std::wstring TValueTips::TipText(TControl& control) {
    const intptr_t t = components_.ComponentOf(control);
    if (t < 0) return L"";
    TControl& shown = *components_.Slots()[t].Control;
    panel_.BringUpToDate(shown);
    const TTypeCompoDonVisual d = Visu()[t];
    const TControlKind* kind = components_.KindOf(shown);
    if (kind == nullptr) return L"";
    double value;
    if (kind->TipShowsSent) {
        value = RefAc[t].TypeEnvCtrl;
    } else {
        MathLockGuard lock;
        if (!lock.Held()) return L"";
        value = RefAc[t].TypeRecCtrl;
    }
    return FillIn(LangStr(kTextTip), {ComponentName(RefAc[t]), kind->TipValue(d, value)});
}

}  // namespace varnodelt

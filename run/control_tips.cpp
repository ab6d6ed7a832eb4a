// The hover tip's text: the component's name and the value of its control.
#include <bit>
#include <cstdio>

#include "boundary/module_state.h"
#include "panel/control_kinds.h"
#include "panel/fen_varnodelt.h"
#include "panel/siblings.h"
#include "run/exact_values.h"
#include "run/live_update.h"
#include "run/math_lock.h"

#include "platform/controls/check_box.h"
#include "platform/controls/dial.h"
#include "platform/controls/seven_segment.h"

namespace varnodelt {

using namespace platform;

namespace {

// A number the way the component's dial would write it.
std::wstring NumberText(const TTypeCompoDonVisual& d, double value) {
    const FloatToStrElcFn elc = d.OutValL ? FindFloatToStrElc() : nullptr;
    if (d.OutValL && elc == nullptr) return FloatToStr(value);
    return DialNumberText(d, elc, value);
}

}  // namespace

// The digit a segment code shows, its decimal point included; the code itself where no digit
// matches.
std::wstring SegmentText(uint64_t code) {
    bool dp = false;
    std::wstring s = SegToDigit(code, dp);
    if (s.empty()) {
        wchar_t hex[24];
        swprintf(hex, 24, L"0x%llX", static_cast<unsigned long long>(code));
        return hex;
    }
    if (dp) s += DecimalSeparator();
    return s;
}

std::wstring TExactValues::TipText(TControl& control) {
    const intptr_t t = ComponentOf(control);
    if (t < 0) return L"";
    TControl& shown = *Slots()[t].Control;
    panel_.BringUpToDate(shown);
    const TTypeCompoDonVisual d = Visu()[t];
    std::wstring value;
    if (dynamic_cast<TJvDialButton*>(&shown)) {
        value = NumberText(d, RefAc[t].TypeEnvCtrl);
        if (const std::wstring unit = FieldText(d.TypeOpC); !unit.empty()) value += L" " + unit;
    } else if (dynamic_cast<TCheckBox*>(&shown)) {
        value = FloatToStr(RefAc[t].TypeEnvCtrl);
    } else {
        double received;
        {
            MathLockGuard lock;
            if (!lock.Held()) return L"";
            received = RefAc[t].TypeRecCtrl;
        }
        value = dynamic_cast<TJvSegmentedLEDDisplay*>(&shown) ? SegmentText(std::bit_cast<uint64_t>(received))
                                                              : NumberText(d, received);
    }
    return ComponentName(RefAc[t]) + L": " + value;
}

}  // namespace varnodelt

// The demo's component library: the visual description of each of its parts, by part number.
#include <windows.h>


#include "boundary/host_records.h"
#include "demo/common/demo_parts.h"
#include "hostkit/records.h"

using namespace varnodelt;
using namespace demoparts;

namespace {

// Every field written: the panel keeps the record whole.
uint8_t Describe(TTypeCompoDonVisual& d, uint8_t kind, double min, double max, int32_t couleur, int32_t taux,
                 double ecart, bool logOnOff, bool outValL, const wchar_t* unit) {
    d = hostkit::Visual(min, max, couleur, taux, ecart, logOnOff, unit, outValL);
    d.TypeCtrl = kind;
    return kind;
}

}  // namespace

extern "C" uint8_t TypeCompoVisual(AComposant* c, TTypeCompoDonVisual* d, PTPa* /*parameters*/) {
    switch (c->RNumCompo) {
        case kSwitchOpen: return Describe(*d, KindCheckBox, 0, 0, 0xC0C0C0, 0, 0, false, false, L"");
        case kSwitchClosed: return Describe(*d, KindCheckBox, 0, 1, 0xC0C0C0, 0, 0, false, false, L"");
        case kLedRed: return Describe(*d, KindLed, 0, 0, 0x0000FF, 0, 0, false, false, L"");
        case kLedGreen: return Describe(*d, KindLed, 0, 0, 0x00D000, 0, 0, false, false, L"");
        // 25 of 100 steps of 0.12 V: 3 V to begin with.
        case kVoltageDial: return Describe(*d, KindDial, 0, 12, 0xE0E0E0, 25, 0, false, false, L"V");
        // Six decades above 1 ohm: value = 10^(position x 6 / 100) x 1.
        case kResistorDial: return Describe(*d, KindDial, 1, 6, 0xA0D8F0, 0, 1, true, true, L"\u03A9");
        case kDigit: return Describe(*d, KindSegments, 0, 0, 0x0000FF, 0, 0, false, false, L"");
        case kDigitPoint: return Describe(*d, KindSegments, 0, 0, 0x00C0FF, 0, 0, true, false, L"");
        case kLevelBar: return Describe(*d, KindBar, 0, 0, 0xD77800, 120, 0, false, false, L"");
        // Low threshold 25, starts half full, 80 pixels tall.
        case kTankBar: return Describe(*d, KindBar, 25, 50, 0x00A000, 80, 0, true, false, L"");
        case kFreePart: {
            FreePart p;
            if (!LoadFreePart(*c, p)) break;
            p.Unit[30] = L'\0';
            return Describe(*d, p.Kind, p.Min, p.Max, p.Couleur, p.Taux, p.Ecart, p.LogOnOff != 0, p.OutValL != 0,
                            p.Unit);
        }
        default: break;
    }
    return Describe(*d, 0, 0, 0, 0, 0, 0, false, false, L"");
}

// The parts of the demo's component library, shared by the library and the demo host: part
// numbers (a component's RNumCompo) and the settings record of the free part.
#pragma once

#include <cstdint>
#include <cstring>

#include "boundary/host_records.h"

namespace demoparts {

enum : uint16_t {
    kSwitchOpen = 1,      // check box, starts unchecked
    kSwitchClosed = 2,    // check box, starts checked
    kLedRed = 3,
    kLedGreen = 4,
    kVoltageDial = 5,     // 0 to 12 V, linear
    kResistorDial = 6,    // 1 ohm to 1 Mohm, logarithmic, engineering text
    kDigit = 7,           // seven-segment digit
    kDigitPoint = 8,      // seven-segment digit with its decimal point
    kLevelBar = 9,        // horizontal bar graph
    kTankBar = 10,        // upright bar graph with a low threshold
    kWire = 11,           // nothing to show: kind 0
    kFreePart = 100,      // settings carried in the component's ADonDll bytes
};

// The free part's settings, at the start of ADonDll (320 bytes), copied byte for byte.
struct FreePart {
    char Magic[4];        // "DVP1"
    uint8_t Kind;
    uint8_t LogOnOff;
    uint8_t OutValL;
    uint8_t Pad;
    int32_t Couleur;
    int32_t Taux;
    double Min;
    double Max;
    double Ecart;
    wchar_t Unit[31];
};
static_assert(sizeof(FreePart) <= sizeof(varnodelt::AComposant::ADonDll));
constexpr char kFreePartMagic[4] = {'D', 'V', 'P', '1'};

inline void StoreFreePart(varnodelt::AComposant& c, const FreePart& p) {
    std::memcpy(c.ADonDll, &p, sizeof p);
}

// False when the bytes hold no settings record.
inline bool LoadFreePart(const varnodelt::AComposant& c, FreePart& p) {
    std::memcpy(&p, c.ADonDll, sizeof p);
    return std::memcmp(p.Magic, kFreePartMagic, sizeof p.Magic) == 0;
}

}  // namespace demoparts

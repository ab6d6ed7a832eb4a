/*
 * Builds zeroed host records and fills in the given values, copying texts into their fixed-size
 * fields through Put.
 */
#include "hostkit/records.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

namespace hostkit {

using namespace varnodelt;

namespace {
// Copies at most `room` characters and no terminator: the zeroed record supplies it for a shorter
// text, while one that fills its field has none. With N = 4, "abcde" leaves "abcd" unterminated.
// `room` must not exceed N.
template <size_t N>
void Put(wchar_t (&field)[N], const wchar_t* text, size_t room = N) {
    std::memcpy(field, text, std::min(wcslen(text), room) * sizeof(wchar_t));
}
}  // namespace

TabLibDll Row(const wchar_t* name, uint64_t handle, uint32_t composant, uint16_t operat) {
    TabLibDll row{};
    Put(row.Name, name);
    row.Handle = handle;
    row.Composant = composant;
    row.Operat = operat;
    return row;
}

AComposant Component(uint32_t rcomposant, const wchar_t* type, uint16_t rang, uint16_t key) {
    AComposant c{};
    c.RComposant = rcomposant;
    Put(c.RTypCompo, type);
    c.RangCompo = rang;
    c.RNumCompo = key;
    return c;
}

TTypeCompoDonVisual Visual(double min, double max, int32_t couleur, int32_t taux, double ecart, bool logOnOff,
                           const wchar_t* unit, bool outValL) {
    TTypeCompoDonVisual d{};
    d.Min = min;
    d.Max = max;
    d.Couleur = couleur;
    d.Taux = taux;
    d.Ecart = ecart;
    d.LogOnOff = logOnOff;
    d.OutValL = outValL;
    Put(d.TypeOpC, unit);
    return d;
}

}  // namespace hostkit

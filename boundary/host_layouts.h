// The plain layouts that the host lends to this library, byte for byte as the host, the
// component libraries and this library lay them out (x86-64, little-endian): the array header,
// the records, the kinds of control. Needs no system header, so that the logic built on them
// also builds and is tested outside the cross-compiler; host_records.h adds the Windows parts.
//
// Ownership: the host owns TabDll, PTAc and PTPa. This library reads the count and the elements,
// writes only the fields named below, and never resizes, frees or recounts a host array.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

namespace varnodelt {

// A UTF-16 code unit of a host text: wchar_t where it has 16 bits (Windows), char16_t elsewhere,
// so that every size and offset below holds in a native build too.
using HostChar = std::conditional_t<sizeof(wchar_t) == 2, wchar_t, char16_t>;
static_assert(sizeof(HostChar) == 2, "host texts are UTF-16");

// ---------------------------------------------------------------------------------------------
// Dynamic arrays. A variable of an array type holds nullptr (the empty array) or the address of
// element 0. The 16 bytes before element 0 are the header:
//   -16..-13 unused, -12..-9 reference count (int32), -8..-1 element count (int64).
// Elements follow without gaps. A host hands a table over as the address of its own variable,
// and the library reads that variable and the count afresh at every element access.
struct DynArrayHeader {
    uint32_t Unused;
    int32_t RefCount;
    int64_t Length;
};
static_assert(sizeof(DynArrayHeader) == 16);
static_assert(offsetof(DynArrayHeader, RefCount) == 4);
static_assert(offsetof(DynArrayHeader, Length) == 8);

// Number of elements of the array whose element 0 is at `first` (0 for nullptr).
inline int64_t DynArrayLength(const void* first) {
    if (first == nullptr) return 0;
    return reinterpret_cast<const DynArrayHeader*>(static_cast<const char*>(first) - 16)->Length;
}

// Writes the header of an array of `count` elements at the start of `block`, which has room for
// it and the elements; returns the address of element 0, the value of the array's variable.
// Every writer of an array header (this library's own arrays, the test and demo hosts') uses it.
inline void* StartDynArray(void* block, int64_t count) {
    auto* header = static_cast<DynArrayHeader*>(block);
    header->RefCount = 1;
    header->Length = count;
    return static_cast<char*>(block) + sizeof(DynArrayHeader);
}

// ---------------------------------------------------------------------------------------------
// TabLibDll: one row of the host's plug-in table. 64 bytes; the host fills every row.
struct TabLibDll {
    HostChar Name[17];    // file name of the row's library; read (name match)
    uint8_t Pad0[6];
    uint64_t Handle;       // module handle; read: 0 ends the used rows
    uint32_t Composant;    // read: a component belongs to the first row with its RComposant
    uint16_t Operat;       // read: bit of value 8 only (parameter slot rule)
    uint16_t RangCp;
    uint8_t Divers;        // written: 2 into this library's own row by ZOzavoza
    uint8_t Activate;      // read in the own row: 1 makes DoClick return without a panel
    uint16_t NbrMaxCompo;
    uint16_t NbrCompo;
    uint8_t Pad1[2];
};
static_assert(sizeof(TabLibDll) == 64);
static_assert(offsetof(TabLibDll, Name) == 0);
static_assert(offsetof(TabLibDll, Handle) == 40);
static_assert(offsetof(TabLibDll, Composant) == 48);
static_assert(offsetof(TabLibDll, Operat) == 52);
static_assert(offsetof(TabLibDll, RangCp) == 54);
static_assert(offsetof(TabLibDll, Divers) == 56);
static_assert(offsetof(TabLibDll, Activate) == 57);
static_assert(offsetof(TabLibDll, NbrMaxCompo) == 58);
static_assert(offsetof(TabLibDll, NbrCompo) == 60);

// ---------------------------------------------------------------------------------------------
// AComposant: one component of the circuit. 6680 bytes; the host fills every record. Fields
// this library does not name are only ever copied whole (to the component's library).
struct AComposant {
    uint32_t RComposant;   // read: matched with TabLibDll::Composant
    uint16_t RNumCompo;
    HostChar RTypCompo[10]; // read: first part of the component's name text
    uint8_t Pad0[2];
    int32_t RX;
    int32_t RY;
    uint16_t BX;
    uint16_t BY;
    uint16_t PageCompo;
    uint16_t Rien3;
    uint16_t RangCompo;    // read: second part of the component's name text
    int16_t RotationA;
    uint8_t RInterdit[2];
    uint16_t RNbBorn;
    uint8_t RBorne[732];
    uint8_t RBornS[4880];
    int16_t Rien2;
    uint8_t ADonne[646];
    uint8_t ADonDll[320];
    int16_t RInvers;
    uint8_t PosText;
    uint8_t TempTag;
    uint8_t Pad1[4];
    uint64_t RPtrCompo;
    double TypeEnvCtrl;    // written: the value the panel sends to the simulation
    double TypeRecCtrl;    // read under the maths mutex: a Double, or a 64-bit segment code
    uint16_t LgPtr;
    uint16_t RLgPtr;
    uint8_t Pad2[4];
    uint64_t RPtr;
};
static_assert(sizeof(AComposant) == 6680);
static_assert(offsetof(AComposant, RComposant) == 0);
static_assert(offsetof(AComposant, RNumCompo) == 4);
static_assert(offsetof(AComposant, RTypCompo) == 6);
static_assert(offsetof(AComposant, RX) == 28);
static_assert(offsetof(AComposant, RY) == 32);
static_assert(offsetof(AComposant, BX) == 36);
static_assert(offsetof(AComposant, BY) == 38);
static_assert(offsetof(AComposant, PageCompo) == 40);
static_assert(offsetof(AComposant, Rien3) == 42);
static_assert(offsetof(AComposant, RangCompo) == 44);
static_assert(offsetof(AComposant, RotationA) == 46);
static_assert(offsetof(AComposant, RInterdit) == 48);
static_assert(offsetof(AComposant, RNbBorn) == 50);
static_assert(offsetof(AComposant, RBorne) == 52);
static_assert(offsetof(AComposant, RBornS) == 784);
static_assert(offsetof(AComposant, Rien2) == 5664);
static_assert(offsetof(AComposant, ADonne) == 5666);
static_assert(offsetof(AComposant, ADonDll) == 6312);
static_assert(offsetof(AComposant, RInvers) == 6632);
static_assert(offsetof(AComposant, PosText) == 6634);
static_assert(offsetof(AComposant, TempTag) == 6635);
static_assert(offsetof(AComposant, RPtrCompo) == 6640);
static_assert(offsetof(AComposant, TypeEnvCtrl) == 6648);
static_assert(offsetof(AComposant, TypeRecCtrl) == 6656);
static_assert(offsetof(AComposant, LgPtr) == 6664);
static_assert(offsetof(AComposant, RLgPtr) == 6666);
static_assert(offsetof(AComposant, RPtr) == 6672);

// ---------------------------------------------------------------------------------------------
// TTypeCompoDonVisual: the visual description of one component, 104 bytes, filled by the
// component's own library (TypeCompoVisual). This library keeps one per component (TabVisu).
struct TTypeCompoDonVisual {
    double Min;
    double Max;
    int32_t Couleur;       // colour value 0x00BBGGRR, handed to the controls unchanged
    int32_t Taux;
    double Ecart;
    uint16_t TypeCtrl;     // not read
    uint8_t OutValL;       // Boolean: the dial's value text comes from FloatToStrElc
    uint8_t Pad0;
    HostChar TypeOpC[31]; // unit text of a dial
    uint8_t LogOnOff;      // Boolean: logarithmic dial, decimal point of a digit, upright bar
    uint8_t Pad1[5];
};
static_assert(sizeof(TTypeCompoDonVisual) == 104);
static_assert(offsetof(TTypeCompoDonVisual, Min) == 0);
static_assert(offsetof(TTypeCompoDonVisual, Max) == 8);
static_assert(offsetof(TTypeCompoDonVisual, Couleur) == 16);
static_assert(offsetof(TTypeCompoDonVisual, Taux) == 20);
static_assert(offsetof(TTypeCompoDonVisual, Ecart) == 24);
static_assert(offsetof(TTypeCompoDonVisual, TypeCtrl) == 32);
static_assert(offsetof(TTypeCompoDonVisual, OutValL) == 34);
static_assert(offsetof(TTypeCompoDonVisual, TypeOpC) == 36);
static_assert(offsetof(TTypeCompoDonVisual, LogOnOff) == 98);

// Kinds of control that TypeCompoVisual returns.
enum : uint8_t { KindCheckBox = 1, KindLed = 2, KindDial = 3, KindSegments = 4, KindBar = 5 };

// The array types: a variable holds the address of element 0 (or nullptr).
using TabDll = TabLibDll*;
using PTAc = AComposant*;
using PTPa = double*;

// ---------------------------------------------------------------------------------------------
// Text fields: the text runs to the first zero or over the whole field.
template <size_t N>
std::basic_string<HostChar> FieldText(const HostChar (&field)[N]) {
    size_t n = 0;
    while (n < N && field[n] != 0) ++n;
    return std::basic_string<HostChar>(field, n);
}

}  // namespace varnodelt

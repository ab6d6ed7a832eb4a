// The records and arrays that the host lends to this library, byte for byte as the host, the
// component libraries and this library lay them out (x86-64, little-endian). The host, its
// component libraries, this library, its tests and the demo all use this one declaration.
//
// Ownership: the host owns TabDll, PTAc and PTPa. This library reads the count and the elements,
// writes only the fields named below, and never resizes, frees or recounts a host array.
#pragma once

#include <windows.h>
#include <unknwn.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace varnodelt {

static_assert(sizeof(wchar_t) == 2, "host texts are UTF-16");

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
    wchar_t Name[17];     // file name of the row's library; read (name match)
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
    wchar_t RTypCompo[10];  // read: first part of the component's name text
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
    wchar_t TypeOpC[31];  // unit text of a dial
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
// Functions of the sibling libraries, found by name with GetProcAddress (x64 calling convention).
// FloatToStrElc: writes the value's text, zero-terminated, at most `capacity` code units with the
// terminator, into the caller's buffer.
using FloatToStrElcFn = void (*)(double value, wchar_t* buffer, int32_t capacity);
// MathLock: the mutex that guards the components' live values; valid while the panel exists.
using MathLockFn = uint64_t (*)();
// TypeCompoVisual: the component (a copy), the description to fill, the host's PTPa variable.
// Returns the kind (1..5; anything else means no control).
using TypeCompoVisualFn = uint8_t (*)(AComposant* component, TTypeCompoDonVisual* description,
                                      PTPa* parameters);

// ---------------------------------------------------------------------------------------------
// The plug-in object. COM layout: QueryInterface, AddRef, Release, then DoClick, Caption, Bitmap.
// Its interface identifier is all zeros; QueryInterface also answers IUnknown.
struct IUtilLog : public IUnknown {
    // Opens the panel for the host's tables: H the host's application window, i the number of
    // components, A/TBDll/Parm the addresses of the host's PTAc, TabDll and PTPa variables.
    // LPElNam is accepted and never read.
    virtual void STDMETHODCALLTYPE DoClick(uint64_t H, uint16_t i, PTAc* A, TabDll* TBDll, PTPa* Parm,
                                           const wchar_t* LPElNam) = 0;
    // "Varnodelt"; owned by the object, valid while it lives.
    virtual const wchar_t* STDMETHODCALLTYPE Caption() = 0;
    // The tool's picture; the host has it deleted with SupImage, the object never deletes it.
    virtual uint64_t STDMETHODCALLTYPE Bitmap() = 0;
};

// ---------------------------------------------------------------------------------------------
// The exports, by name, undecorated. A "reference" is the address of the caller's variable.
// Each runs on the caller's thread with the caller's floating-point state kept. A range error
// inside an export or a method of the plug-in object raises EXCEPTION_ARRAY_BOUNDS_EXCEEDED to
// the caller after the call has abandoned its remaining steps; any other failure (no memory, a
// window or thread the system refused, an owner that is not a window) raises kFailureException
// the same way, having left nothing of its work behind. Both are continuable.
constexpr DWORD kFailureException = 0xE0560001;  // application-defined: customer bit set

extern "C" {
// Five counted 8-bit texts (byte 0 the length), each with its capacity (low 8 bits count).
using IdentityFn = void (*)(uint8_t* description, int32_t c1, uint8_t* author, int32_t c2,
                            uint8_t* version, int32_t c3, uint8_t* web, int32_t c4, uint8_t* name,
                            int32_t c5);
using GetTypOpFn = uint16_t (*)();  // always 9
// Text 1 into `text` (capacity in characters, zero included) and a new PARAM bitmap.
using GetParamFn = void (*)(wchar_t* text, int32_t capacity, uint64_t* bitmap, uint16_t lang);
using SupImageFn = void (*)(uint64_t* bitmap);  // deletes the bitmap, then the variable := 0
// The host's windows and language; finds the maths library and marks the own row (Divers 2).
using ZOzavozaFn = void (*)(uint64_t appWindow, uint64_t mainWindow, uint16_t lang, TabDll* table);
using CopyParamFn = uint8_t (*)(PTPa* parameters, int32_t index);  // RunState into [index]
using CreatePluginFn = IUtilLog** (*)(IUtilLog** plugin);
}

// ---------------------------------------------------------------------------------------------
// Text fields: the text runs to the first zero or over the whole field.
template <size_t N>
std::wstring FieldText(const wchar_t (&field)[N]) {
    size_t n = 0;
    while (n < N && field[n] != 0) ++n;
    return std::wstring(field, n);
}

}  // namespace varnodelt

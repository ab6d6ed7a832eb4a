// Access to the host's tables through the references the host handed over: the variable and its
// count are read afresh at every access, and every index is tested.
#pragma once

#include <string>
#include <string_view>

#include "boundary/host_records.h"
#include "platform/text/sysutils.h"

namespace varnodelt {

// A reference to a host variable of an array type (PTAc, TabDll, PTPa) or to TabVisu.
template <class T>
class TableRef {
public:
    TableRef() = default;
    explicit TableRef(T** variable) : variable_(variable) {}

    T** Variable() const { return variable_; }
    // The element count now; 0 when no variable is referenced or it holds nothing.
    int64_t Count() const { return variable_ ? DynArrayLength(*variable_) : 0; }
    // Element i of the table the variable holds now; ERangeError outside it.
    T& operator[](int64_t i) const {
        T* first = variable_ ? *variable_ : nullptr;
        if (first == nullptr || i < 0 || i >= DynArrayLength(first)) throw platform::ERangeError();
        return first[i];
    }

private:
    T** variable_ = nullptr;
};

// A row's Name, lower-cased for A-Z only, equals `lowerFileName` exactly.
bool NameMatches(const TabLibDll& row, std::wstring_view lowerFileName);

// RTypCompo followed at once by RangCompo in decimal.
std::wstring ComponentName(const AComposant& component);

// The parameter slot of the own row r: 30 x the rows 0..r whose Operat has the bit of value 8.
// (The own-row walk of the panel counts the same rows as it goes.)
inline bool HasParameterSlot(const TabLibDll& row) { return (row.Operat & 8) != 0; }
constexpr int32_t kParameterSlotSize = 30;

}  // namespace varnodelt

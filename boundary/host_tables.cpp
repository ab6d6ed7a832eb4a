/*
 * Reads the host records' fixed-width text fields, to recognise a library by its file name and to
 * build a component's name.
 */
#include "boundary/host_tables.h"

namespace varnodelt {

bool NameMatches(const TabLibDll& row, std::wstring_view lowerFileName) {
    const std::wstring name = FieldText(row.Name);
    if (name.size() != lowerFileName.size()) return false;
    for (size_t k = 0; k < name.size(); ++k) {
        wchar_t c = name[k];
        // Only the row's side is folded, so a capital in lowerFileName never matches.
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
        if (c != lowerFileName[k]) return false;
    }
    return true;
}

std::wstring ComponentName(const AComposant& component) {
    return FieldText(component.RTypCompo) + std::to_wstring(component.RangCompo);
}

}  // namespace varnodelt

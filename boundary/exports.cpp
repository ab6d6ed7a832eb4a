/*
 * Hands identity texts, a bitmap and the run state to the host, and takes in its windows, language
 * and plug-in table. ZOzavoza and GetParam store what they receive in the module state, which text
 * lookups and host messages read later.
 */
#include "boundary/exports.h"

#include <algorithm>
#include <cstring>

#include "boundary/module_state.h"
#include "boundary/texts.h"
#include "platform/module/application.h"

namespace varnodelt {

namespace {
const char* const kIdentityTexts[5] = {
    "Composants Visuels",        // description
    "Varnodelt developers",      // author mark
    "V16.0",                     // version
    "https://varnodelt.example", // web address
    "Varnodelt",                 // name
};
}  // namespace

void Identity(uint8_t* const destinations[5], const int32_t capacities[5]) {
    for (int k = 0; k < 5; ++k) {
        // Only the low 8 bits count: 256 becomes 0, which writes just a zero length byte. With 10,
        // the first text becomes the byte 10 and "Composants", without a terminator, so a buffer
        // needs capacity + 1 bytes.
        const size_t capacity = static_cast<uint8_t>(capacities[k]);
        const size_t n = std::min(capacity, std::strlen(kIdentityTexts[k]));
        destinations[k][0] = static_cast<uint8_t>(n);
        std::memcpy(destinations[k] + 1, kIdentityTexts[k], n);
    }
}

uint16_t GetTypOp() { return 9; }

void GetParam(wchar_t* text, int32_t capacity, uint64_t* bitmap, uint16_t lang) {
    NumLg = lang;
    // The lookup depends on NumLg, so the language is set first; it stays changed even if the
    // capacity is refused below.
    const std::wstring param = LangStr(kTextParam);
    if (capacity <= 0) throw platform::ERangeError();
    const size_t n = std::min(static_cast<size_t>(capacity - 1), param.size());
    std::memcpy(text, param.data(), n * sizeof(wchar_t));
    text[n] = L'\0';
    *bitmap = reinterpret_cast<uint64_t>(LoadBitmapW(ThisModule(), L"PARAM"));
}

void SupImage(uint64_t* bitmap) {
    DeleteObject(reinterpret_cast<HGDIOBJ>(*bitmap));
    *bitmap = 0;
}

void ZOzavoza(uint64_t appWindow, uint64_t mainWindow, uint16_t lang, TabDll* table) {
    const TableRef<TabLibDll> rows(table);
    for (int64_t j = 0; j < rows.Count(); ++j) {
        TabLibDll& row = rows[j];
        if (row.Handle == 0) break;
        // The last matching row wins; without a match MathLib keeps its earlier value.
        if (NameMatches(row, L"trilvane.dll")) MathLib = reinterpret_cast<HMODULE>(row.Handle);
        if (NameMatches(row, L"varnodelt.dll")) row.Divers = 2;
    }
    platform::Application.Handle = reinterpret_cast<HWND>(appWindow);
    HostWnd = reinterpret_cast<HWND>(mainWindow);
    platform::Application.MainFormHandle = HostWnd;
    NumLg = lang;
}

uint8_t CopyParam(PTPa* parameters, int32_t index) {
    // The integer is stored as a double; an index outside the array throws ERangeError before
    // anything is written.
    TableRef<double>{parameters}[index] = RunState;
    return 0;
}

}  // namespace varnodelt

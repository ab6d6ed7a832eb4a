// The panel reopens as it was left: at close its place, size, scroll and views are kept per user
// under HKCU\Software\Varnodelt\Layouts, one entry per circuit (its components' names and kinds),
// the 64 most recently used; the next DoClick for the same circuit puts them back before the
// panel shows, a place off every monitor's work area brought onto the nearest. "Forget this
// panel's layout" on the context menu clears the entry. What the host's records hold is not
// touched. All on the panel's thread.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "run/presets/layout_entry.h"

namespace varnodelt {

class TFenVarnodelt;
class TComponentControls;

class TPanelLayoutKeeper {
public:
    static constexpr UINT kMenuForget = 43;
    static constexpr const wchar_t* kKeyPath = L"Software\\Varnodelt\\Layouts";
    // Where the entries go, under HKEY_CURRENT_USER: kKeyPath; tests put a key of their own.
    static const wchar_t* KeyPath;

    // The monitors' work areas now; tests put their own.
    static std::vector<TLayoutRect> (*WorkAreas)();

    // The circuit's key is made from the panel as built; lives as long as the panel.
    TPanelLayoutKeeper(TFenVarnodelt& panel, TComponentControls& components);
    TPanelLayoutKeeper(const TPanelLayoutKeeper&) = delete;
    TPanelLayoutKeeper& operator=(const TPanelLayoutKeeper&) = delete;

    // The views the panel's other parts keep (digits, values on the face, plotted components):
    // read into an entry at close and given back at the opening. Unset: kept as they were read.
    std::function<void(TPanelLayout& into)> ReadViews;
    std::function<void(const TPanelLayout& from)> ApplyViews;

    // Before the panel first shows: its entry, if there is a sound one, put back.
    bool Restore();
    // At close: its entry written as the newest, the least recently used beyond 64 dropped. Not
    // after Forget, nor for a minimised window.
    void Keep();
    // Its entry removed; this close keeps none.
    void Forget();
    // The entry's name: the circuit's key.
    const std::wstring& EntryName() const { return name_; }

    void AddMenuItems(HMENU menu) const;
    bool MenuChosen(UINT command);

private:
    TFenVarnodelt& panel_;
    std::wstring name_;
    bool forgotten_ = false;
};

}  // namespace varnodelt

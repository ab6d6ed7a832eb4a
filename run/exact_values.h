// What the panel offers for exact values beside the controls themselves: a dial's value typed in
// a field over its value label, a tip with any control's value, finding a component by the first
// letters of its name, and the panel copied as a table. All on the panel's thread.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "run/component_controls.h"
#include "run/name_table.h"
#include "platform/edit.h"
#include "platform/tooltip.h"

namespace varnodelt {

class TFenVarnodelt;
class TComponentControls;

class TExactValues {
public:
    // Attaches itself to the panel's input (press, pointer, keys); lives as long as the panel.
    TExactValues(TFenVarnodelt& panel, TComponentControls& components);
    // Detaches from the panel's input.
    ~TExactValues();
    TExactValues(const TExactValues&) = delete;
    TExactValues& operator=(const TExactValues&) = delete;

    // Opens the field over the value label of `dial`, a control of a kind that takes a number,
    // holding its sent value.
    void BeginEntry(platform::TControl& dial);
    // Enter in the field: the typed value goes to the dial, or the field shows why it cannot.
    void AcceptEntry(const std::wstring& text);
    // A refused text edited: the reason goes once the text reads.
    void RecheckEntry(const std::wstring& text);
    const platform::TInPlaceEdit& Entry() const { return entry_; }

    // The tip's text for a control: component name and value; empty for a control of none.
    std::wstring TipText(platform::TControl& control);
    const platform::TToolTip& Tip() { return hint_.Tip(); }

    // A character of a component's name typed on the panel; a pause of a second starts anew.
    void TypeAhead(wchar_t ch);
    // The last search again, from the control after the focused one (F3).
    void FindNext();

    // The panel as tab-separated text: a header line, then one line per component with a control.
    std::wstring TableText();
    // TableText into the clipboard as Unicode text; false when the clipboard could not be had.
    bool CopyTable();

private:
    intptr_t ComponentOf(platform::TControl& control);
    // Component t's control and value label, built if they were not.
    TComponentControls::Slot SlotOf(intptr_t t);
    // The component's kind when it takes a typed number, else null.
    const TControlKind* TypedKind(platform::TControl& control);
    void Pressed(platform::TControl& control, bool doubleClick);
    bool KeyDown(UINT vk);
    bool FindFrom(size_t firstComponent, const std::wstring& prefix);
    // Every component's name, built at the first search or copy.
    const TNameTable& Names();
    std::wstring SearchPrefix() const;
    size_t FocusedComponent();

    TFenVarnodelt& panel_;
    TComponentControls& components_;
    platform::TInPlaceEdit entry_;
    platform::TControlHint hint_;
    intptr_t entryDial_ = -1;
    TNameTable names_;
    std::wstring search_;
    ULONGLONG lastKey_ = 0;
};

}  // namespace varnodelt

// What the panel offers for exact values beside the controls themselves: a dial's value typed in
// a field over its value label, a tip with any control's value, finding a component by the first
// letters of its name, and the panel copied as a table. All on the panel's thread.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/controls/dial.h"
#include "platform/controls/label.h"
#include "platform/edit.h"
#include "platform/tooltip.h"

namespace varnodelt {

class TFenVarnodelt;

// The digit that a segment code shows (with the decimal separator for its point), or the code in
// hexadecimal where it shows none.
std::wstring SegmentText(uint64_t code);

class TExactValues {
public:
    // Attaches itself to the panel's input (press, pointer, keys); lives as long as the panel.
    explicit TExactValues(TFenVarnodelt& panel);
    // Detaches from the panel's input.
    ~TExactValues();
    TExactValues(const TExactValues&) = delete;
    TExactValues& operator=(const TExactValues&) = delete;

    // Opens the field over the value label of dial `dial`, holding its sent value.
    void BeginEntry(platform::TJvDialButton& dial);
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
    struct Slot {
        platform::TControl* Control = nullptr;   // the component's control, or none
        platform::TLabel* ValueLabel = nullptr;  // a dial's value label
    };
    // The component whose control (or value label) this is; -1 for none.
    intptr_t ComponentOf(platform::TControl& control);
    const std::vector<Slot>& Slots();
    void Pressed(platform::TControl& control, bool doubleClick);
    bool KeyDown(UINT vk);
    bool FindFrom(size_t firstComponent, const std::wstring& prefix);
    std::wstring SearchPrefix() const;
    size_t FocusedComponent();

    TFenVarnodelt& panel_;
    platform::TInPlaceEdit entry_;
    platform::TControlHint hint_;
    intptr_t entryDial_ = -1;
    std::vector<Slot> slots_;
    int slotsFor_ = -1;  // the control count the slots were made for
    std::wstring search_;
    ULONGLONG lastKey_ = 0;
};

}  // namespace varnodelt

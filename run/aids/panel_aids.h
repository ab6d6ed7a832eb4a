// What the panel at work offers for exact values beside the controls themselves, attached to the
// panel's input: a dial's value typed in a field over its value label, a tip with any control's
// value, finding a component by the first letters of its name, and the panel copied as a table.
// All on the panel's thread.
#pragma once

#include <windows.h>

#include <functional>

#include "run/aids/control_tips.h"
#include "run/aids/name_search.h"
#include "run/aids/table_copy.h"
#include "run/aids/value_entry.h"

namespace platform {
class TControl;
}

namespace varnodelt {

class TFenVarnodelt;
class TComponentControls;
class THistory;

class TPanelAids {
public:
    // Attaches itself to the panel's input (press, pointer, keys); lives as long as the panel, as
    // do `history` (what the tips tell of each control's past), `face` (the values' texts) and
    // `toggleRecording` (Ctrl+R). A control that takes the focus shows its tip as a pointer
    // resting on it would.
    TPanelAids(TFenVarnodelt& panel, TComponentControls& components, const THistory& history,
               const SYSTEMTIME& startedAt, const TFaceValues& face, std::function<void()> toggleRecording);
    // Detaches from the panel's input.
    ~TPanelAids();
    TPanelAids(const TPanelAids&) = delete;
    TPanelAids& operator=(const TPanelAids&) = delete;

    TDialEntry& Entry() { return entry_; }
    TValueTips& Tips() { return tips_; }
    TNameSearch& Search() { return search_; }
    TTableCopy& Copy() { return copy_; }
    // Keys of other parts of the panel, asked for a key none of these takes (true: taken).
    std::function<bool(UINT vk)> MoreKeys;
    // Ctrl+G on a component's focused control plots it.
    std::function<void(intptr_t t)> OnPlot;
    // The component under the pointer, -1 for none: what a right click's menu is for.
    intptr_t Hovered() const { return hovered_; }
    // A short note under `control` in the tip's place.
    void ShowNote(const platform::TControl* control, const std::wstring& text) { tips_.ShowPassing(control, text, 4000); }

private:
    // A press on a control: on a dial's value label, or a double click on a dial, opens its field.
    void Pressed(platform::TControl& control, bool doubleClick);
    // Enter on a focused dial opens its field, F3 searches again, Ctrl+C copies, Ctrl+R records.
    bool KeyDown(UINT vk);

    TFenVarnodelt& panel_;
    TComponentControls& components_;
    TDialEntry entry_;
    TValueTips tips_;
    TNameSearch search_;
    TTableCopy copy_;
    std::function<void()> toggleRecording_;
    intptr_t hovered_ = -1;
};

}  // namespace varnodelt

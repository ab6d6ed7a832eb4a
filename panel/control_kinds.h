// The kinds of a component's control, one row each in one table: how the panel builds it and what
// the panel at work needs of it. Adding a kind takes its control's room under platform/controls/
// and a row here. All on the panel's thread.
#pragma once

#include <cstdint>
#include <string>

#include "boundary/host_records.h"
#include "panel/control_record.h"

namespace platform {
class TControl;
}

namespace varnodelt {

class TFenVarnodelt;

struct TControlKind {
    // The kind's name in the copied table: a text number, looked up in the host's language.
    uint16_t NameText = 0;
    // At construction: lays component i out at the layout cursor, reserves its control and labels
    // on the panel (TForm::ReserveControl, group i), writes its first TypeEnvCtrl, advances the
    // cursor by the control's height + 1 and fills its record. A dial may adjust d (its step) and
    // writes it to TabVisu again. Range errors leave as platform::ERangeError before anything of
    // the component is reserved; a cursor, edge or label Left beyond 32 bits is one too.
    void (*Lay)(TFenVarnodelt& panel, int i, TTypeCompoDonVisual& d, int32_t& cursor, TControlRecord& record) = nullptr;
    // Builds what Lay reserved, from the record and TabVisu, in the places reserved: the same
    // controls in the same state as at construction.
    TComponentSlot (*Build)(TFenVarnodelt& panel, int i, const TControlRecord& record, FloatToStrElcFn floatToStrElc) =
        nullptr;
    // Shows component t's received value, which the caller read under the maths lock and let go
    // of, so that the simulation never waits for a drawing; null for a kind that shows what the
    // operator sends. Range errors leave as platform::ERangeError.
    void (*ShowReceived)(platform::TControl& control, intptr_t t, double received) = nullptr;
    // Shows the highest value received since the run started (NaN: none yet, the mark goes);
    // null for a kind without a peak-hold mark. Range errors leave as platform::ERangeError.
    void (*ShowPeak)(platform::TControl& control, double highest) = nullptr;
    // Clears what a run showed when it stops, so that no later read brings it back; null: it stays.
    void (*SwitchOff)(platform::TControl& control) = nullptr;
    // Whether the tip gives the value sent (else the value received), and its text there.
    bool TipShowsSent = false;
    std::wstring (*TipValue)(const TTypeCompoDonVisual& d, double value) = nullptr;
    // The copied row's Received cell (null: the general number text) and whether it has a Unit.
    std::wstring (*ReceivedCell)(double received) = nullptr;
    bool UnitCell = false;
    // A number typed in the field or given by an accessibility client; null for a kind that takes
    // none. False, and nothing changed, for a value that maps to nothing.
    bool (*TakeNumber)(TFenVarnodelt& panel, platform::TControl& control, double value) = nullptr;
    // What a history of the component records: the value sent for an input, received for an output.
    double (*HistorySample)(intptr_t t) = nullptr;
};

// The row of a kind as TypeCompoVisual returns it (KindCheckBox..KindBar); null for any other.
const TControlKind* ControlKind(uint8_t kind);

// Lays component i out through its kind's row (record.Kind; nothing for a kind without one).
void LayControl(TFenVarnodelt& panel, int i, TTypeCompoDonVisual& d, int32_t& cursor, TControlRecord& record);

// Builds component i's reserved control and labels through its kind's row.
TComponentSlot BuildControls(TFenVarnodelt& panel, int i, const TControlRecord& record, FloatToStrElcFn floatToStrElc);

// What the operator set on component i's built control (a dial's position, a check box's
// check), kept in its record so that the control is built again as it is now.
void KeepControlState(const TComponentSlot& slot, TControlRecord& record);

// A dial's number text: FloatToStrElc's when OutValL is set, else the general number text.
std::wstring DialNumberText(const TTypeCompoDonVisual& d, FloatToStrElcFn floatToStrElc, double value);

}  // namespace varnodelt

// TFenVarnodelt, the panel as it is built: the On/Off button and run LED of its design, then one
// control per component, stacked. What it does during a run lives in run/ (TLivePanel).
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "boundary/host_records.h"
#include "panel/control_record.h"
#include "panel/layout.h"
#include "platform/controls/dial.h"
#include "platform/controls/led.h"
#include "platform/controls/push_button.h"
#include "platform/form/form.h"

namespace varnodelt {

struct TControlKind;

// The panel's own messages, sent by the refresh thread.
// One refresh pass; wParam: the run it belongs to (0: none in particular). A pass of a run that
// is over does nothing.
constexpr UINT WM_AFF_MES = WM_USER;
constexpr UINT WM_AFF_LED = WM_USER + 1;  // toggles the run LED
// The end-of-run steps of a refresh thread, handed to the panel's thread; wParam: its run.
UINT WmEndOfRun();

// The panel: its form, the On/Off button and run LED of its design, and one control per
// component, laid out by FormCreate. Lives on the host's thread that called DoClick; every method
// runs there. The tables it reads are the host's, reached through the module state. What it does
// once it is built (runs, refresh, operator inputs) belongs to the layer above, which derives
// from it and overrides the handlers below; here they do nothing.
class TFenVarnodelt : public platform::TForm {
public:
    // Lays out the design, then runs FormCreate; an error there is shown to the user and the
    // panel stays as far as it was built.
    TFenVarnodelt();
    ~TFenVarnodelt() override;

    platform::TPopupMenu PopupVide;
    platform::TLed* LedFoncTrl;
    platform::TPushButton* AM;

    void FormCreate(platform::TObject* Sender);
    void FormCloseQuery(platform::TObject* Sender, bool& CanClose);
    void FormClose(platform::TObject* Sender, platform::TCloseAction& Action);
    bool FormHelp(uint16_t Command, intptr_t Data, bool& CallHelp);

    // Widens the panel (never narrows it) to its caption with the recording mark and to every
    // label built, as they measure now: after the texts beside the names changed.
    void FitWidthToWords();

    // A run is on, or a refresh thread of it has not yet performed its end-of-run steps.
    virtual bool Busy() const { return false; }
    // The On/Off button was clicked.
    virtual void AMClick(platform::TObject* /*Sender*/) {}
    // A refresh pass, on the panel's thread: the refreshed controls in view brought up to date one
    // by one, the others left stale until they are drawn or read.
    virtual void WMAffMesTd(platform::TMessage& /*Message*/) {}
    virtual void WMAffMesTdLed(platform::TMessage& /*Message*/) {}
    // A dial turned, a check box clicked by the user.
    virtual void OnChangeRota(platform::TObject* /*Sender*/) {}
    virtual void OnClickInt(platform::TObject* /*Sender*/) {}
    // Sets a dial to the position nearest `value` as the keyboard would (OnChangeRota runs when
    // the position changes). False, and nothing changed, for a value that maps to no position.
    virtual bool SetDialValue(platform::TDial& /*dial*/, double /*value*/) { return false; }
    // A dial's value given as text by an accessibility client, read as the typing field reads it.
    virtual bool SetDialText(platform::TDial& /*dial*/, const std::wstring& /*text*/) { return false; }
    // The end-of-run steps of run `run`: its end line; the button is reset by the newest run's.
    virtual void EndOfRun(int /*run*/) {}
    // The window was destroyed from outside.
    virtual void WindowGone() {}
    // Brings a control that is stale (out of view during a run) up to date with its component.
    virtual void BroughtUpToDate(platform::TControl& /*c*/) {}
    // Component t's control and labels were just built from its record (needed, first or again).
    virtual void ControlsBuilt(intptr_t /*t*/, const TComponentSlot& /*slot*/) {}
    // Component t's control and labels go back to its record (out of view for long) and are
    // deleted right after: whatever keeps a pointer to them forgets it here.
    virtual void ControlsDropping(intptr_t /*t*/, const TComponentSlot& /*slot*/) {}

    // The kind of component t as its library gave it; null for one without a control of a known
    // kind (panel/control_kinds.h).
    const TControlKind* KindOf(intptr_t t) const;
    // Whether component t has a control (built or not); builds nothing.
    bool HasControl(intptr_t t) const;
    // Whether component t's dial has 100 steps because its library gave no step; builds nothing.
    bool LinearDial(intptr_t t) const;
    // Component t's control and value label if they are built, else none; builds nothing.
    TComponentSlot BuiltControls(intptr_t t) const;
    // Component t's control and value label, built now if they were not; none for a component
    // without a control.
    TComponentSlot ComponentControls(intptr_t t);
    // The value received that component t's output shows now, kept for when it is built again.
    void KeepShown(intptr_t t, double received);
    // The value received that component t's output showed last, if it showed one.
    std::optional<double> KeptShown(intptr_t t) const;

private:
    // Panel/sizing.cpp. After FormCreate: the width the caption with its recording mark and the
    // first screen's labels need (at least the design's), the smallest size the user may give.
    void FitToWords();
    // Another pixels per inch: the width fitted again. The client area changed: the controls
    // flowed into as many columns as its width holds.
    void DpiChanged();
    void Reflow();

    // One empty record per component, and the form's way to build them.
    void StartRecords(FloatToStrElcFn floatToStrElc);
    void BuildComponent(uint32_t t);
    bool DropComponent(uint32_t t);

    // One record per component, as FormCreate laid it out.
    std::vector<TControlRecord> records_;
    // The components whose controls are built: about a screenful, however many there are.
    std::unordered_map<int32_t, TComponentSlot> built_;
    FloatToStrElcFn floatToStrElc_ = nullptr;
    // The layout cursor below the last component (0: the layout did not end), the columns the
    // components stand in now, all at 96 pixels per inch.
    int32_t layoutEnd_ = 0;
    TColumns columns_;
    int fittedWidth_ = 0;
    bool reflowing_ = false;
};

// The open panel, or none (panel/plugin_object.cpp keeps it). Changed on the host's thread that
// opened it, and read by DoClick on any host thread.
extern TFenVarnodelt* FenVarnodelt;
// FenVarnodelt := none, if it is `panel`: on the panel's thread, while another thread may look.
void ForgetPanel(TFenVarnodelt* panel);

}  // namespace varnodelt

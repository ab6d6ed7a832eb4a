// TFenVarnodelt, the panel: the On/Off button and run LED of its design, then one control per
// component, stacked. Its handlers live beside what they do: construction in panel/, run control,
// refresh and inputs in run/.
#pragma once

#include <windows.h>

#include <memory>

#include "platform/controls.h"
#include "platform/forms.h"

namespace varnodelt {

// The panel's own messages, sent by the refresh thread.
constexpr UINT WM_AFF_MES = WM_USER;      // wParam: position of the control to refresh
constexpr UINT WM_AFF_LED = WM_USER + 1;  // toggles the run LED
// The end-of-run steps of a refresh thread, handed to the panel's thread; wParam: its run.
UINT WmEndOfRun();

class TExactValues;

class TFenVarnodelt : public platform::TForm {
public:
    // Lays out the design, then runs FormCreate; an error there is shown to the user and the
    // panel stays as far as it was built.
    TFenVarnodelt();
    ~TFenVarnodelt() override;

    platform::TPopupMenu PopupVide;
    platform::TJvLED* LedFoncTrl;
    platform::TJvTransparentButton* AM;

    // A run is on, or its refresh thread has not yet performed its end-of-run steps.
    bool Busy() const;

    void FormCreate(platform::TObject* Sender);
    void FormCloseQuery(platform::TObject* Sender, bool& CanClose);
    void FormClose(platform::TObject* Sender, platform::TCloseAction& Action);
    bool FormHelp(uint16_t Command, intptr_t Data, bool& CallHelp);
    void AMClick(platform::TObject* Sender);
    void WMAffMesTd(platform::TMessage& Message);
    void WMAffMesTdLed(platform::TMessage& Message);
    void OnChangeRota(platform::TObject* Sender);
    void OnClickInt(platform::TObject* Sender);
    // Sets a dial to the position nearest `value` as the keyboard would (OnChangeRota runs when
    // the position changes). False, and nothing changed, for a value that maps to no position.
    bool SetDialValue(platform::TJvDialButton& dial, double value);
    // The end-of-run steps of run `run`; those of an older run do nothing.
    void EndOfRun(int run);

    // Typed dial values, value tips, finding by name, copying (run/exact_values.h).
    TExactValues& ExactValues() { return *exactValues_; }

private:
    void Start();
    void Stop();
    int run_ = 0;
    bool endPending_ = false;
    std::unique_ptr<TExactValues> exactValues_;
};

}  // namespace varnodelt

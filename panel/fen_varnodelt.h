// TFenVarnodelt, the panel: the On/Off button and run LED of its design, then one control per
// component, stacked. Its handlers live beside what they do: construction in panel/, run control,
// refresh and inputs in run/.
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "platform/controls.h"
#include "platform/entry.h"
#include "platform/forms.h"

namespace varnodelt {

// The panel's own messages, sent by the refresh thread.
// One refresh pass; wParam: the run it belongs to (0: none in particular). A pass of a run that
// is over does nothing.
constexpr UINT WM_AFF_MES = WM_USER;
constexpr UINT WM_AFF_LED = WM_USER + 1;  // toggles the run LED
// The end-of-run steps of a refresh thread, handed to the panel's thread; wParam: its run.
UINT WmEndOfRun();

// Lives on the host's thread that called DoClick; every method runs there. The tables it reads
// are the host's, reached through the module state.
class TExactValues;

class TFenVarnodelt : public platform::TForm {
public:
    // Lays out the design, then runs FormCreate; an error there is shown to the user and the
    // panel stays as far as it was built.
    TFenVarnodelt();
    // Stops its refresh thread and sends the end lines still owed to the host.
    ~TFenVarnodelt() override;

    platform::TPopupMenu PopupVide;
    platform::TJvLED* LedFoncTrl;
    platform::TJvTransparentButton* AM;

    // A run is on, or a refresh thread of it has not yet performed its end-of-run steps.
    bool Busy() const;

    void FormCreate(platform::TObject* Sender);
    void FormCloseQuery(platform::TObject* Sender, bool& CanClose);
    void FormClose(platform::TObject* Sender, platform::TCloseAction& Action);
    bool FormHelp(uint16_t Command, intptr_t Data, bool& CallHelp);
    void AMClick(platform::TObject* Sender);
    // A refresh pass, on the panel's thread: the refreshed controls in view brought up to date one
    // by one, the others left stale until they are drawn or read.
    void WMAffMesTd(platform::TMessage& Message);
    void WMAffMesTdLed(platform::TMessage& Message);
    void OnChangeRota(platform::TObject* Sender);
    void OnClickInt(platform::TObject* Sender);
    // Sets a dial to the position nearest `value` as the keyboard would (OnChangeRota runs when
    // the position changes). False, and nothing changed, for a value that maps to no position.
    bool SetDialValue(platform::TJvDialButton& dial, double value);
    // The end-of-run steps of run `run`: its end line; the button is reset by the newest run's.
    void EndOfRun(int run);
    // The window was destroyed from outside: the run is stopped as the button would stop it, the
    // owed end lines are sent, and the panel deletes itself.
    void WindowGone();

    // Typed dial values, value tips, finding by name, copying (run/exact_values.h).
    TExactValues& ExactValues() { return *exactValues_; }

private:
    // Brings the run to what the button shows, one start or stop at a time.
    void Settle();
    void Start();
    void Stop();
    // A control that shows its component's received value (not the run LED).
    bool Refreshed(const platform::TControl& c) const;
    // The lock taken around one control's read of its received value.
    void RefreshControl(platform::TControl& c);
    void BroughtUpToDate(platform::TControl& c);
    void MarkAllStale();
    int stops_ = 0;      // stop requests so far: a pass tests it between controls
    // Brought up to date since the last pass: stale again once the pass finds them out of view.
    std::vector<platform::TControl*> fresh_;
    void SendOwedEndLines();
    void Dispose();
    int run_ = 0;
    int endsOwed_ = 0;           // runs started whose end line is not yet sent
    bool running_ = false;       // started and not stopped (the host was told so)
    bool inTransition_ = false;  // a start or stop is under way on the stack
    bool gone_ = false;
    platform::UniqueHandle stopping_;  // the previous run's thread, until it has ended
    std::unique_ptr<TExactValues> exactValues_;
};

}  // namespace varnodelt

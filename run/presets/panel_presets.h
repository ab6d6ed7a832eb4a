// The inputs' settings on the panel: "Save settings…" (Ctrl+Shift+S) writes every dial's and
// switch's sent value to a file, "Load settings…" (Ctrl+O) sets them from one, "Reset inputs"
// (Ctrl+Shift+Delete) goes back to what construction sent. Loading and resetting go the way the
// operator's inputs go: each value under the maths mutex into TypeEnvCtrl, the dial's position and
// label, the switch's check; stopped or during a run. All on the panel's thread.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "run/presets/preset_file.h"

namespace platform {
class TControl;
}

namespace varnodelt {

class TFenVarnodelt;
class TComponentControls;
struct TComponentSlot;

class TPanelPresets {
public:
    // The context menu's commands of these entries.
    static constexpr UINT kMenuSave = 40;
    static constexpr UINT kMenuLoad = 41;
    static constexpr UINT kMenuReset = 42;

    // Made once the panel is built: the sent values now are construction's, kept for Reset.
    // `recordSent` gets each value sent (the run's history); `showTip` shows the summary. All
    // live as long as the panel.
    TPanelPresets(TFenVarnodelt& panel, TComponentControls& components,
                  std::function<void(uint32_t t, double sent)> recordSent,
                  std::function<void(const std::wstring& text)> showTip);
    TPanelPresets(const TPanelPresets&) = delete;
    TPanelPresets& operator=(const TPanelPresets&) = delete;

    // The menu's entries appended to `menu`; a command that is one of them carried out (true).
    void AddMenuItems(HMENU menu) const;
    bool MenuChosen(UINT command);
    // Ctrl+Shift+S, Ctrl+O, Ctrl+Shift+Delete; false for any other key.
    bool KeyDown(UINT vk);

    // The steps of the commands without their dialogs. Save: false, with the message shown, when
    // the file cannot be written. Load: the file read and applied, or refused whole with the
    // reason shown; the summary is shown and returned ("" when refused).
    bool SaveTo(const std::wstring& path);
    std::wstring LoadFrom(const std::wstring& path);
    std::wstring Reset();
    // What the panel would write to a settings file now.
    std::vector<TPresetInput> Inputs();

    // A component's controls just built from its record: a value set while it was not built shows.
    void Built(intptr_t t, const TComponentSlot& slot);

private:
    struct TSend {
        uint32_t T;
        TInputKind Kind;
        int Position;  // a dial's
        double Value;  // what goes to TypeEnvCtrl
    };
    // Each value the operator's way: a built control through its own handler, the others in
    // holds of the maths mutex of at most about half a millisecond.
    void Send(const std::vector<TSend>& sends);
    void SendEach(const std::vector<TSend>& sends, std::vector<std::pair<uint32_t, double>>& recorded);
    void Refused(const std::wstring& why) const;
    std::wstring AskFile(bool save) const;

    TFenVarnodelt& panel_;
    TComponentControls& components_;
    std::function<void(uint32_t, double)> recordSent_;
    std::function<void(const std::wstring&)> showTip_;
    // Construction's value per input, the rest of what a reset sends made again from the design.
    std::optional<TSend> InitialSend(uint32_t t, double value) const;
    std::vector<uint32_t> initialInputs_;
    std::vector<double> initialValues_;
    std::vector<int32_t> pending_;      // per component (from the first load or reset): a dial position set while not built
    std::vector<uint8_t> pendingSet_;   // per component: a value set while not built
};

}  // namespace varnodelt

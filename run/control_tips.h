// The hover tip of the panel's controls: the component's name and the value of its control. On
// the panel's thread.
#pragma once

#include <string>

#include "platform/tooltip.h"

namespace platform {
class TControl;
}

namespace varnodelt {

class TFenVarnodelt;
class TComponentControls;

class TValueTips {
public:
    // The tip window belongs to the panel's window; lives as long as the panel.
    TValueTips(TFenVarnodelt& panel, TComponentControls& components);
    TValueTips(const TValueTips&) = delete;
    TValueTips& operator=(const TValueTips&) = delete;

    // The tip's text for a control: component name and value; empty for a control of none.
    std::wstring TipText(platform::TControl& control);
    const platform::TToolTip& Tip() { return hint_.Tip(); }
    // The pointer rests on a control (null: on none) whose tip may show after the pause.
    void PointerOver(platform::TControl* control) { hint_.PointerOver(control); }
    // Hides the tip and forgets the pause: a press or a key came first.
    void Cancel() { hint_.Cancel(); }
    // Shows `text` under `control` in the tip's place for `ms` (platform::TControlHint::ShowPassing).
    void ShowPassing(const platform::TControl* control, const std::wstring& text, UINT ms) {
        hint_.ShowPassing(control, text, ms);
    }

private:
    TFenVarnodelt& panel_;
    TComponentControls& components_;
    platform::TControlHint hint_;
};

}  // namespace varnodelt

// The hover tip of the panel's controls: the component's name and the value of its control, and
// for a control the run has watched its smallest and largest value and since when. On the panel's
// thread.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

#include "boundary/host_records.h"
#include "platform/popups/tooltip.h"

namespace platform {
class TControl;
}

namespace varnodelt {

class TFenVarnodelt;
class TComponentControls;
class THistory;
struct TExtremes;
struct TControlKind;
class TFaceValues;

class TValueTips {
public:
    // The tip window belongs to the panel's window; lives as long as the panel, as does `history`.
    // `startedAt`, the local time the run started, is read at each tip; `face` words the values.
    TValueTips(TFenVarnodelt& panel, TComponentControls& components, const THistory& history,
               const SYSTEMTIME& startedAt, const TFaceValues& face);
    TValueTips(const TValueTips&) = delete;
    TValueTips& operator=(const TValueTips&) = delete;

    // The tip's text for a control: component name and value, then the extremes; empty for a
    // control of none.
    std::wstring TipText(platform::TControl& control);
    // The control's minimum, maximum and since when it is watched, between `separator`s; empty
    // for a control the run has not read.
    std::wstring ExtremesOf(platform::TControl& control, std::wstring_view separator);
    // The trend under an LED's, a digit's or a bar's tip, of the last kTrendSeconds, in the
    // panel's colours; nullopt for another control or one the run has not read.
    std::optional<platform::TTipChart> ChartOf(platform::TControl& control);
    const platform::TToolTip& Tip() { return hint_.Tip(); }
    // The pointer rests on a control (null: on none) whose tip may show after the pause.
    void PointerOver(platform::TControl* control) { hint_.PointerOver(control); }
    // The focus came to a control (null: to none) whose tip may show after the pause.
    void FocusOn(platform::TControl* control) { hint_.FocusOn(control); }
    // Hides the tip and forgets the pause: a press or a key came first.
    void Cancel() { hint_.Cancel(); }
    // The same for a hover tip alone: a search's letters stay (a key that types one).
    void CancelHover() { hint_.CancelHover(); }
    // Shows `text` under `control` in the tip's place for `ms` (platform::TControlHint::ShowPassing).
    void ShowPassing(const platform::TControl* control, const std::wstring& text, UINT ms) {
        hint_.ShowPassing(control, text, ms);
    }

private:
    // The lines of the minimum, the maximum and since when the control is watched.
    std::wstring ExtremesText(const TExtremes& e, const TControlKind& kind, intptr_t t, const TTypeCompoDonVisual& d,
                              std::wstring_view separator);
    // Component t's value for people (a switch's and a digit's as their kind words them).
    std::wstring ValueText(const TControlKind& kind, intptr_t t, const TTypeCompoDonVisual& d, double value) const;

    TFenVarnodelt& panel_;
    TComponentControls& components_;
    const THistory& history_;
    const SYSTEMTIME& startedAt_;
    const TFaceValues& face_;
    platform::TControlHint hint_;
};

}  // namespace varnodelt

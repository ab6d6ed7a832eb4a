// The values the panel shows to people: a bar's, a digit's and an LED's beside its name, in the
// display format at the panel's digits (platform/text/display_number.h), and the same texts for
// tips and accessibility clients. All on the panel's thread.
#pragma once

#include <string>
#include <string_view>

#include "platform/text/display_number.h"
#include "run/base/view_settings.h"

namespace platform {
class TControl;
}

namespace varnodelt {

class TFenVarnodelt;
class TComponentControls;

class TFaceValues {
public:
    // The words of what is no number are the host's language's, read once.
    TFaceValues(TFenVarnodelt& panel, TComponentControls& components);
    TFaceValues(const TFaceValues&) = delete;
    TFaceValues& operator=(const TFaceValues&) = delete;

    const TViewSettings& View() const { return view_; }
    // Takes `view` and shows every built control's value in it (none when values are hidden).
    void Apply(const TViewSettings& view);

    // `v` for people at the panel's digits, in the user's locale, with `unit`.
    std::wstring Text(double v, std::wstring_view unit) const;
    // Component t's value `v` for people, with its unit.
    std::wstring ComponentText(intptr_t t, double v) const;

    // Component t's control `c` was just given `received` by a pass: its face follows. Nothing
    // is read of the host's tables but the unit, so that a pass takes no lock for it.
    void Received(platform::TControl& c, intptr_t t, double received);
    // `c` shows what it was made with, or what a stop left: its face says so.
    void ShowsAsIs(platform::TControl& c);

    // What an accessibility client reads as `c`'s value: a dial's value sent, a bar's value
    // received, in the display format with the unit; empty for what the control says itself.
    std::wstring AccessValue(platform::TControl& c);
    // The widest of the labels built so far, their values beside them included (pixels).
    int WidestLabelWidth() const;

private:
    // The text beside `c`'s name, as the control shows it now.
    std::wstring FaceText(platform::TControl& c, intptr_t t);
    void ShowFace(platform::TControl& c, intptr_t t);

    TFenVarnodelt& panel_;
    TComponentControls& components_;
    TViewSettings view_;
    platform::TNumberWords words_;
    std::wstring lit_, dark_;
    wchar_t decimal_;  // the user's, read when the panel opens and at each change of the view
};

}  // namespace varnodelt

/*
 * Turns text into a dial's value in two steps, reading first and setting second, so a text that
 * does not read leaves the dial untouched.
 */
#include "run/aids/dial_text.h"

#include "boundary/module_state.h"
#include "panel/control_kinds.h"
#include "panel/fen_varnodelt.h"
#include "platform/text/sysutils.h"
#include "run/base/component_controls.h"

namespace varnodelt {

TypedValue ReadForDial(const TTypeCompoDonVisual& d, std::wstring_view text) {
    return ReadDialText(text, FieldText(d.TypeOpC), platform::DecimalSeparator(), d.OutValL != 0);
}

TDialText TakeDialText(TFenVarnodelt& panel, TComponentControls& components, platform::TControl& dial,
                       std::wstring_view text) {
    const TControlKind* kind = components.KindOf(dial);
    // Refused before any reading, with the whole text handed back in the refusal.
    if (kind == nullptr || kind->TakeNumber == nullptr)
        return {{std::nullopt, TRefusal::NotANumber, std::wstring(text)}, false};
    TDialText result;
    result.Read = ReadForDial(Visu()[dial.Tag()], text);
    // `Read.Value` may be set while `Taken` stays false, so success needs `Taken`.
    if (result.Read.Value) result.Taken = kind->TakeNumber(panel, dial, *result.Read.Value);
    return result;
}

}  // namespace varnodelt

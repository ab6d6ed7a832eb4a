// The one way a text becomes a dial's value, whoever gives it: the typing field over the dial's
// value label, an accessibility client's value. On the panel's thread.
#pragma once

#include <string_view>

#include "boundary/host_layouts.h"
#include "run/aids/value_text.h"

namespace platform {
class TControl;
}

namespace varnodelt {

class TFenVarnodelt;
class TComponentControls;

struct TDialText {
    TypedValue Read;     // what the text reads as, or why it does not
    bool Taken = false;  // the dial was set (false also for a value that maps to no position)
};

// Reads `text` for a dial of description d, without setting it.
TypedValue ReadForDial(const TTypeCompoDonVisual& d, std::wstring_view text);

// Reads `text` for `dial` (its component's unit, the user's decimal separator, and the maths
// library's point where it writes the dial's label: ReadDialText) and, when it reads, sets the
// dial the way its kind takes a number. A control that takes no number reads as NotANumber.
TDialText TakeDialText(TFenVarnodelt& panel, TComponentControls& components, platform::TControl& dial,
                       std::wstring_view text);

}  // namespace varnodelt

// The context menu's part that sets how the panel shows its values: a submenu of significant
// digits (3, 4, 6, exact) and the switch of the values beside the names. On the panel's thread.
#pragma once

#include <windows.h>

#include <optional>

#include "run/base/view_settings.h"

namespace varnodelt {

// The menu's commands from here on are the view's.
constexpr UINT kMenuViewFirst = 640;

// Appends the view's items to `menu`, `view`'s choices checked.
void AppendViewMenu(HMENU menu, const TViewSettings& view);
// `view` after command `cmd`; nullopt for a command that is not the view's.
std::optional<TViewSettings> ViewAfter(UINT cmd, TViewSettings view);

}  // namespace varnodelt

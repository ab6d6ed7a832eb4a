// The panel copied as a table: a header line and one line per component (name, kind, value sent,
// value received, unit), tab-separated, the values read at one moment under the maths mutex. On
// the panel's thread.
#pragma once

#include <string>

namespace varnodelt {

class TFenVarnodelt;
class TComponentControls;

class TTableCopy {
public:
    TTableCopy(TFenVarnodelt& panel, TComponentControls& components) : panel_(panel), components_(components) {}

    // The panel as tab-separated text: a header line, then one line per component with a control.
    std::wstring TableText();
    // TableText into the clipboard as Unicode text; false when the clipboard could not be had.
    bool CopyTable();

private:
    TFenVarnodelt& panel_;
    TComponentControls& components_;
};

}  // namespace varnodelt

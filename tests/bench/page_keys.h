// PageDown held across a long panel (tools/bench.sh): the key-downs it takes, their cost through
// the message loop beside a plain scroll of the same distances, and the crossing time projected
// at the system's key repeat.
#pragma once

namespace bench {

void ReportPageKeys(int components);

}  // namespace bench

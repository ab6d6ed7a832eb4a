// The scripted session: the panel driven without a user, pictures of it at each step, and checks
// of what the host saw.
#pragma once

#include <string>

#include "demo/host/host.h"

namespace demohost {

// Pictures go into `outDir`; the run is recorded into `recordPath` (a full path; empty: not
// recorded) and the file checked. Returns the process exit code: 0 when every check held.
int RunScript(Host& host, const std::wstring& outDir, const std::wstring& recordPath);

}  // namespace demohost

// The scripted session: the panel driven without a user, pictures of it at each step, and checks
// of what the host saw.
#pragma once

#include <string>

#include "demo/host/host.h"

namespace demohost {

// Returns the process exit code: 0 when every check held.
int RunScript(Host& host, const std::wstring& outDir);

}  // namespace demohost

// A file's bytes as another program reads them, for checking what a recording wrote.
#pragma once

#include <string>

namespace hostkit {

// The whole file, opened sharing reads, writes and deletion (its writer may still have it
// open); empty if it can't be opened.
std::string ReadFileBytes(const std::wstring& path);

}  // namespace hostkit

// A folder of this run under the system's temporary folder, made with
// mkdtemp (so only this user can enter it) on first use and made again if
// something removed it. Thread-safe.
#pragma once

#include <filesystem>

#include "lib/result.h"

namespace Lib {

Result<std::filesystem::path> PrivateTempFolder();

}  // namespace Lib

// Whether a path names something in the file system. Thread-safe.
#pragma once

#include <string>

#include "lib/result.h"

namespace Lib {

// True when the path exists, false when it does not; any other failure to
// ask (permission, a file where a folder should be) is an error.
Result<bool> PathExists(const std::string& path);

}  // namespace Lib

// Uniquely named files in the system's temporary folder. Creation is
// exclusive (O_EXCL), so a name already taken, by us or anyone else, is
// never reused. Files are left in place for the caller. Thread-safe.
#pragma once

#include <string>
#include <string_view>

#include "lib/result.h"

namespace Lib {

// Creates an empty file named prefix followed by random decimal digits and
// returns its path. The error text is the file system's.
Result<std::string> CreateTempFile(std::string_view prefix);

// Creates such a file holding `bytes`. A failed close is reported before a
// failed write, since it is the later and more telling error.
Result<std::string> WriteTempFile(std::string_view prefix, std::string_view bytes);

}  // namespace Lib

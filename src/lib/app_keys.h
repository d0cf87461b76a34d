// Key material fixed when the program is built: the program key table
// (format version -> AES-256 key) and the application RSA key table, whose
// entries are held only in stored form and deciphered on demand. Read-only,
// thread-safe. Never log or show what these return.
#pragma once

#include <string>
#include <string_view>

#include "lib/result.h"

namespace Lib {

inline constexpr std::string_view kFormatVersion = "1.0.0";

// The program key for a format version, or an empty key for a version
// without an entry (which the cipher then refuses for its size).
std::string_view ProgramKey(std::string_view version = kFormatVersion);

// Number of entries of the application RSA key table.
int AppRsaKeyCount();

// PEM text of application private key `index`; "RSA数组索引越界" when the
// index is outside the table.
Result<std::string> GetAppRsaKey(int index);

}  // namespace Lib

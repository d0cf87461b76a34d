// ASCII-only lower case, for protocol tokens, host names and file extensions:
// bytes outside ASCII (UTF-8 text) pass unchanged, whatever the locale.
#pragma once

#include <string>
#include <string_view>

namespace Lib {

std::string AsciiLower(std::string_view text);

// The extension of a path's last element, from its last full stop, in lower
// case ("REPORT.XLSX" gives ".xlsx"); empty when the last element has none.
std::string LowerExtension(std::string_view path);

}  // namespace Lib

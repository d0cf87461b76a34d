// Percent-encoding of URL parts: which bytes stay as they are depends on
// the part; every other byte becomes %XX.
#pragma once

#include <string>
#include <string_view>

namespace Lib {

enum class UrlPart {
  QueryValue,    // only unreserved characters stay
  Path,          // unreserved, sub-delimiters, ":", "@" and "/" stay
  PassedOnText,  // visible ASCII stays: nothing can end a request line or add a header
};

std::string PercentEncode(std::string_view text, UrlPart part);

}  // namespace Lib

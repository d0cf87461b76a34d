// The one normaliser of slash-separated paths: request paths and the part
// names inside workbook archives.
#pragma once

#include <string>
#include <string_view>

namespace Lib {

// The canonical form of a path: rooted, no "." or ".." elements (".." never
// climbs above the root), no doubled slashes, a trailing slash kept.
std::string CleanPath(std::string_view path);

}  // namespace Lib

// Read-only access to the files embedded in the program at build time: the
// built front end (web root) and the templates under "templates/static/".
// Thread-safe: the data is immutable.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace Platform {

// Returns the bytes of the carried file at `path` (no leading "/"), or
// nothing. Never touches the file system.
std::optional<std::string_view> FindCarriedFile(std::string_view path);

// Every carried path beginning with `prefix`, in sorted order.
std::vector<std::string_view> ListCarriedFiles(std::string_view prefix);

}  // namespace Platform

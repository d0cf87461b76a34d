// The system's temporary folder: TMPDIR when set, else /tmp.
#pragma once

#include <cstdlib>
#include <filesystem>

namespace Lib {

inline std::filesystem::path TempFolder() {
  const char* dir = std::getenv("TMPDIR");
  return dir != nullptr && *dir != '\0' ? dir : "/tmp";
}

}  // namespace Lib

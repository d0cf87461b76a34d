#include "app/launch_file.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace app {

std::optional<std::string> LaunchFileKind(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  std::ranges::transform(extension, extension.begin(), [](unsigned char c) { return std::toupper(c); });
  if (extension == ".QOVE") return kLaunchFileProject;
  if (extension == ".QOVC") return kLaunchFileViewCode;
  return std::nullopt;
}

}  // namespace app

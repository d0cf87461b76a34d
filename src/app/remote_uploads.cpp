#include "app/remote_uploads.h"

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace app {

namespace {

Lib::Result<std::string> RunFolder() {
  static const Lib::Result<std::string> folder = []() -> Lib::Result<std::string> {
    std::string pattern = (std::filesystem::temp_directory_path() / "dalvero-remote-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return Lib::Fail("mkdtemp " + pattern + ": " + std::strerror(errno));
    return pattern;
  }();
  return folder;
}

}  // namespace

Lib::Result<std::string> NewUploadFile(std::string_view suffix) {
  auto folder = RunFolder();
  if (!folder) return folder;
  std::string path = *folder + "/upload-XXXXXX" + std::string(suffix);
  int fd = ::mkstemps(path.data(), static_cast<int>(suffix.size()));
  if (fd < 0) return Lib::Fail("open " + path + ": " + std::strerror(errno));
  ::close(fd);
  return path;
}

RemoveOnExit& RemoveOnExit::operator=(RemoveOnExit&& other) noexcept {
  if (this != &other) {
    if (!path_.empty()) std::remove(path_.c_str());
    path_ = std::exchange(other.path_, {});
  }
  return *this;
}

RemoveOnExit::~RemoveOnExit() {
  if (!path_.empty()) std::remove(path_.c_str());
}

}  // namespace app

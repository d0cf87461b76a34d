/*
 * Gives uploads fresh files inside one per-process temporary folder. RunFolder makes the folder
 * once with mkdtemp, remaking it if it has vanished; NewUploadFile creates each file with mkstemps
 * and returns its path; RemoveOnExit deletes a path when destroyed or reassigned.
 */
#include "app/remote_uploads.h"

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>

namespace app {

namespace {

Lib::Result<std::string> RunFolder() {
  static std::mutex mutex;
  static std::string folder;
  std::lock_guard lock(mutex);
  std::error_code ec;
  // The mutex stops concurrent first calls from each making a folder; the cached folder is reused
  // while it still exists.
  if (!folder.empty() && std::filesystem::is_directory(folder, ec)) return folder;
  // First use, or the folder was removed under us: make a new one.
  std::string pattern = (std::filesystem::temp_directory_path(ec) / "dalvero-remote-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) return Lib::Fail("mkdtemp " + pattern + ": " + std::strerror(errno));
  folder = pattern;
  return folder;
}

}  // namespace

Lib::Result<std::string> NewUploadFile(std::string_view suffix) {
  auto folder = RunFolder();
  if (!folder) return folder;
  std::string path = *folder + "/upload-XXXXXX" + std::string(suffix);
  // mkstemps replaces the six X characters and keeps the last suffix.size() characters, so ".xlsx"
  // stays at the end.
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

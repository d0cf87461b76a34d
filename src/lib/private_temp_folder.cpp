#include "lib/private_temp_folder.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>

#include "lib/temp_folder.h"

namespace Lib {

namespace {

bool StillOurs(const std::filesystem::path& folder) {
  struct stat info {};
  return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid() &&
         (info.st_mode & 077) == 0;
}

}  // namespace

Result<std::filesystem::path> PrivateTempFolder() {
  static std::mutex mutex;
  static std::filesystem::path folder;
  std::lock_guard lock(mutex);
  if (!folder.empty() && StillOurs(folder)) return folder;
  std::string pattern = (TempFolder() / "dalvero-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return Fail("mkdtemp " + pattern + ": " + std::strerror(errno));
  folder = pattern;
  return folder;
}

}  // namespace Lib

#include "lib/path_exists.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace Lib {

Result<bool> PathExists(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) return true;
  if (errno == ENOENT) return false;
  return Fail("stat " + path + ": " + std::strerror(errno));
}

}  // namespace Lib

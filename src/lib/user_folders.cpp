#include "lib/user_folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace Lib {

namespace {

constexpr const char* kProgramFolder = "dalvero";

}  // namespace

Result<std::filesystem::path> HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::filesystem::path(home);
  const passwd* user = ::getpwuid(::getuid());
  if (user == nullptr || user->pw_dir == nullptr || user->pw_dir[0] != '/') return Fail("no home folder found");
  return std::filesystem::path(user->pw_dir);
}

Result<std::filesystem::path> UserFolder(UserFolderKind kind) {
  struct Rule {
    const char* variable;
    const char* fallback;  // below the home folder
  };
  static constexpr Rule kRules[] = {
      {"XDG_CONFIG_HOME", ".config"}, {"XDG_CACHE_HOME", ".cache"}, {"XDG_STATE_HOME", ".local/state"}};
  const Rule& rule = kRules[static_cast<int>(kind)];
  // Relative values are invalid under the XDG rules and must be ignored.
  if (const char* xdg = std::getenv(rule.variable); xdg != nullptr && xdg[0] == '/')
    return std::filesystem::path(xdg) / kProgramFolder;
  auto home = HomeFolder();
  if (!home) return std::unexpected(home.error());
  return *home / rule.fallback / kProgramFolder;
}

Status CreateUserFolder(const std::filesystem::path& folder) {
  struct stat info {};
  if (::lstat(folder.c_str(), &info) == 0) {
    if (!S_ISDIR(info.st_mode)) return Fail("mkdir " + folder.string() + ": not a folder");
    return {};
  }
  if (errno != ENOENT) return Fail("stat " + folder.string() + ": " + std::strerror(errno));
  if (folder.has_parent_path() && folder.parent_path() != folder) {
    if (auto parent = CreateUserFolder(folder.parent_path()); !parent) return parent;
  }
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    return Fail("mkdir " + folder.string() + ": " + std::strerror(errno));
  return {};
}

}  // namespace Lib

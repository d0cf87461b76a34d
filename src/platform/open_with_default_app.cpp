#include "platform/open_with_default_app.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <thread>

extern char** environ;

namespace Platform {

Lib::Status OpenWithDefaultApp(const std::string& path) {
  // The path is one argument vector entry: no shell sees it.
  char opener[] = "xdg-open";
  std::string arg = path;
  char* argv[] = {opener, arg.data(), nullptr};
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
  if (rc != 0) return Lib::Fail(std::string("xdg-open: ") + std::strerror(rc));
  // Some openers stay until the application ends; reap without waiting here.
  std::thread([pid] {
    int status = 0;
    waitpid(pid, &status, 0);
  }).detach();
  return {};
}

}  // namespace Platform

#include "editor/editor_web.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace Editor {

namespace {

constexpr int kPortsTried = 11;

// mkdir -p with mode 0755 for every folder it creates; existing ones keep theirs.
Lib::Status MakeFolders(const std::string& path) {
  std::filesystem::path so_far;
  for (const auto& part : std::filesystem::path(path)) {
    so_far /= part;
    if (::mkdir(so_far.c_str(), 0755) != 0 && errno != EEXIST)
      return Lib::Fail("mkdir " + so_far.string() + ": " + std::strerror(errno));
  }
  std::error_code ec;
  if (!std::filesystem::is_directory(path, ec)) return Lib::Fail("mkdir " + path + ": not a directory");
  return {};
}

}  // namespace

Lib::Status EditorWeb::Init(std::shared_ptr<const Platform::RouteTable> routes,
                            const std::function<void(Platform::HttpServer&)>& serving) {
  if (auto made = MakeFolders(path); !made) return made;
  Lib::Status last = Lib::Fail("no port tried");
  const int first = port;
  for (int p = first; p < first + kPortsTried; ++p) {
    Platform::HttpServer server(routes);
    last = server.Listen(host, p);
    if (!last) continue;
    port = p;
    if (serving) serving(server);
    last = server.Serve();
    if (last) return last;
  }
  return last;
}

}  // namespace Editor

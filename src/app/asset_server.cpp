#include "app/asset_server.h"

#include <array>
#include <string_view>
#include <utility>

#include "platform/carried_files.h"

namespace app {

std::string CarriedContentType(const std::string& path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 17> kTypes{{
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},
      {".txt", "text/plain; charset=utf-8"},
      {".md", "text/markdown; charset=utf-8"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".gif", "image/gif"},
      {".ico", "image/x-icon"},
      {".woff", "font/woff"},
      {".woff2", "font/woff2"},
      {".ttf", "font/ttf"},
      {".webp", "image/webp"},
      {".webm", "video/webm"},
  }};
  auto dot = path.rfind('.');
  if (dot == std::string::npos) return "application/octet-stream";
  std::string_view ext(path.data() + dot, path.size() - dot);
  for (const auto& [e, type] : kTypes)
    if (e == ext) return std::string(type);
  return "application/octet-stream";
}

AssetHandler MakeAssetServer(FileLoader& loader) {
  return [&loader](AssetResponse& w, const AssetRequest& r) {
    if (r.method == "GET") {
      std::string path = r.path == "/" ? "index.html" : r.path.substr(1);
      if (auto file = Platform::FindCarriedFile(path)) {
        w.status = 200;
        w.SetHeader("Content-Type", CarriedContentType(path));
        w.body.assign(file->data(), file->size());
        return;
      }
    }
    loader.ServeHTTP(w, r);
  };
}

AssetHandler timingMiddleware(AssetHandler next) {
  return [next = std::move(next)](AssetResponse& w, const AssetRequest& r) { next(w, r); };
}

}  // namespace app

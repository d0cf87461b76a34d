#include "lib/media_type.h"

#include <array>
#include <fstream>
#include <iterator>
#include <sstream>
#include <utility>

#include "lib/ascii_case.h"

namespace Lib {

namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 23> kFixedTypes{{
    {".avif", "image/avif"},
    {".css", "text/css; charset=utf-8"},
    {".gif", "image/gif"},
    {".htm", "text/html; charset=utf-8"},
    {".html", "text/html; charset=utf-8"},
    {".ico", "image/x-icon"},
    {".jpeg", "image/jpeg"},
    {".jpg", "image/jpeg"},
    {".js", "text/javascript; charset=utf-8"},
    {".json", "application/json"},
    {".md", "text/markdown; charset=utf-8"},
    {".mjs", "text/javascript; charset=utf-8"},
    {".pdf", "application/pdf"},
    {".png", "image/png"},
    {".svg", "image/svg+xml"},
    {".ttf", "font/ttf"},
    {".txt", "text/plain; charset=utf-8"},
    {".wasm", "application/wasm"},
    {".webm", "video/webm"},
    {".webp", "image/webp"},
    {".woff", "font/woff"},
    {".woff2", "font/woff2"},
    {".xml", "text/xml; charset=utf-8"},
}};

constexpr const char* kSystemTypesFile = "/etc/mime.types";

std::string ReadSystemTypes() {
  std::ifstream in(kSystemTypesFile, std::ios::binary);
  if (!in) return {};
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

MediaTypeTable::MediaTypeTable(std::string_view system_types) {
  for (const auto& [ext, type] : kFixedTypes) types_.emplace(ext, type);
  std::istringstream lines{std::string(system_types)};
  std::string line;
  while (std::getline(lines, line)) {
    if (auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    std::string type, ext;
    if (!(words >> type)) continue;
    while (words >> ext) types_.emplace("." + ext, type);  // the fixed table wins
  }
}

Result<std::string> MediaTypeTable::Lookup(std::string_view name) const {
  std::size_t at = name.find_last_of("./\\");
  if (at == std::string_view::npos || name[at] != '.') return Fail("未知文件扩展名");
  std::string_view ext = name.substr(at);
  if (auto it = types_.find(std::string(ext)); it != types_.end()) return it->second;
  if (auto it = types_.find(AsciiLower(ext)); it != types_.end()) return it->second;
  return Fail("未知mime类型");
}

Result<std::string> GetMIMEType(std::string_view name) {
  static const MediaTypeTable table(ReadSystemTypes());
  return table.Lookup(name);
}

std::string MediaTypeOr(std::string_view name, std::string_view fallback) {
  return GetMIMEType(name).value_or(std::string(fallback));
}

}  // namespace Lib

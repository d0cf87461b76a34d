#include "platform/carried_files.h"

#include <algorithm>

#include "platform/carried_files_table.h"

namespace Platform {

namespace {
const CarriedFileEntry* TableBegin() { return kCarriedFileTable; }
const CarriedFileEntry* TableEnd() { return kCarriedFileTable + kCarriedFileCount; }
}  // namespace

std::optional<std::string_view> FindCarriedFile(std::string_view path) {
  auto it = std::lower_bound(TableBegin(), TableEnd(), path, [](const CarriedFileEntry& e, std::string_view p) {
    return std::string_view(e.path) < p;
  });
  if (it == TableEnd() || std::string_view(it->path) != path) return std::nullopt;
  return std::string_view(reinterpret_cast<const char*>(it->begin), static_cast<std::size_t>(it->end - it->begin));
}

std::vector<std::string_view> ListCarriedFiles(std::string_view prefix) {
  std::vector<std::string_view> paths;
  auto it = std::lower_bound(TableBegin(), TableEnd(), prefix, [](const CarriedFileEntry& e, std::string_view p) {
    return std::string_view(e.path) < p;
  });
  for (; it != TableEnd() && std::string_view(it->path).starts_with(prefix); ++it) paths.emplace_back(it->path);
  return paths;
}

}  // namespace Platform

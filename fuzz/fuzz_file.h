// What the fuzz targets share: a scratch file of their own (the file
// readers take a path), the password of the view code seeds, and a store.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "editor/editor_sql.h"

namespace fuzz {

// The password fuzz/seeds/view_code_file_fuzz/ were written with, so the
// target reads past the password check.
inline constexpr const char* kViewCodePassword = "fuzz-password";

inline std::string ScratchPath(const char* kind) {
  return (std::filesystem::temp_directory_path() /
          ("dalvero-fuzz-" + std::string(kind) + "-" + std::to_string(::getpid())))
      .string();
}

inline bool WriteScratch(const std::string& path, const uint8_t* data, size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}

// A store as the program opens it; a target that cannot have one is broken.
inline std::shared_ptr<Editor::EditorSQL> NewStore() {
  auto store = Editor::NewSQL();
  if (!store) std::abort();
  return *store;
}

}  // namespace fuzz

// What the file-reading fuzz targets share: a scratch file of their own
// (the readers take a path) and the password of the view code seeds.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace fuzz {

// The password fuzz/seeds/view_code_file_fuzz/ were written with, so the
// target reads past the password check.
inline constexpr const char* kViewCodePassword = "fuzz-password";

inline std::string ScratchPath(const char* kind) {
  return (std::filesystem::temp_directory_path() / ("dalvero-fuzz-" + std::string(kind) + "-" + std::to_string(::getpid())))
      .string();
}

inline bool WriteScratch(const std::string& path, const uint8_t* data, size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}

}  // namespace fuzz

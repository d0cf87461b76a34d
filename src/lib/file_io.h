// Whole-file reading and replacing a file only once its new content is
// complete. Not shared between threads: each ReplacingFile has one owner.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "lib/result.h"

namespace Lib {

// "<op> <path>: <text of errno>", for the error of a file operation just made.
std::string ErrnoText(std::string_view op, const std::filesystem::path& path);

// The file's bytes, or the file system's error.
Result<std::string> ReadWholeFile(const std::filesystem::path& path);

// Writes go to a new temporary file beside the target; Commit() flushes it
// to disk and renames it over the target. Until then the target keeps its
// old content, and an uncommitted temporary file is removed on destruction.
class ReplacingFile {
 public:
  static Result<ReplacingFile> Create(const std::filesystem::path& target);
  ReplacingFile(ReplacingFile&& other) noexcept;
  ReplacingFile& operator=(ReplacingFile&&) = delete;
  ~ReplacingFile();

  Status Write(std::string_view bytes);
  Status Commit();

 private:
  ReplacingFile(std::filesystem::path target, std::filesystem::path temp, std::FILE* file);
  void discard();

  std::filesystem::path target_;
  std::filesystem::path temp_;
  std::FILE* file_ = nullptr;
  bool committed_ = false;
};

}  // namespace Lib

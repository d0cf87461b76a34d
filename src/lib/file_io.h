// Whole-file reading and replacing a file only once its new content is
// complete. Not shared between threads: each ReplacingFile has one owner.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>

#include "lib/leftover_files.h"
#include "lib/result.h"

namespace Lib {

// "<op> <path>: <text of errno>", for the error of a file operation just made.
std::string ErrnoText(std::string_view op, const std::filesystem::path& path);

// The bytes of a regular file (a link is followed), or the file system's
// error. Anything else is refused without reading: a directory, a device
// such as /dev/zero, a FIFO (which is not even waited for). So is a file
// larger than `limit` bytes, before anything is allocated.
Result<std::string> ReadWholeFile(const std::filesystem::path& path,
                                  std::uint64_t limit = std::numeric_limits<std::uint64_t>::max());

// Writes go to a new temporary file beside the target; Commit() flushes it
// to disk and renames it over the target. Until then the target keeps its
// old content, and an uncommitted temporary file is removed on destruction
// (or, when the process is killed, by the next run's RemoveLeftoverFiles).
class ReplacingFile {
 public:
  static Result<ReplacingFile> Create(const std::filesystem::path& target);
  ReplacingFile(ReplacingFile&& other) noexcept;
  ReplacingFile& operator=(ReplacingFile&&) = delete;
  ~ReplacingFile();

  Status Write(std::string_view bytes);
  Status Commit();

 private:
  ReplacingFile(std::filesystem::path target, std::filesystem::path temp, PendingNote note, std::FILE* file);
  void discard();

  std::filesystem::path target_;
  std::filesystem::path temp_;
  PendingNote note_;  // outlives the temporary file's name
  std::FILE* file_ = nullptr;
  bool committed_ = false;
};

}  // namespace Lib

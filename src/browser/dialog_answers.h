// Scripted answers for native dialogs in browser mode: one answer per line
// of a file, consumed in order. The file is read lazily, so a test may
// append lines between steps. Thread-safe.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "lib/result.h"

namespace browser {

class DialogAnswers {
 public:
  explicit DialogAnswers(std::string path) : path_(std::move(path)) {}

  // The next line without its line break (an empty text for an empty line),
  // or an error when the file has no complete line left.
  Lib::Result<std::string> Next();

 private:
  std::mutex mutex_;
  std::string path_;
  std::uint64_t offset_ = 0;  // bytes already consumed
};

}  // namespace browser

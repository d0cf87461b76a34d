// Files received by the remote server: one private folder per run
// (mkdtemp, mode 0700) and files in it under fresh names (mode 0600), so no
// sender's name and no other user of the machine decides a path.
// Thread-safe.
#pragma once

#include <string>
#include <string_view>

#include "lib/result.h"

namespace app {

// A new, empty file in the run's upload folder, named by the system with
// `suffix` kept at its end. The caller owns (and removes) it.
Lib::Result<std::string> NewUploadFile(std::string_view suffix);

// Removes a file when it goes out of scope.
class RemoveOnExit {
 public:
  explicit RemoveOnExit(std::string path = {}) : path_(std::move(path)) {}
  RemoveOnExit(RemoveOnExit&& other) noexcept : path_(std::exchange(other.path_, {})) {}
  RemoveOnExit& operator=(RemoveOnExit&& other) noexcept;
  RemoveOnExit(const RemoveOnExit&) = delete;
  RemoveOnExit& operator=(const RemoveOnExit&) = delete;
  ~RemoveOnExit();
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace app

// When each sheet table of a store last had its data replaced: by a push, a
// console upload or the restore of a whole store image. Display mode reads
// the ages to mark figures that have stopped updating.
//
// Thread-safety: every member takes the object's own lock, never the
// store's, so readers do not wait for a long upload.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace Editor {

class SheetUpdateTimes {
 public:
  using Clock = std::chrono::steady_clock;
  // `now` is the clock's seam for tests.
  explicit SheetUpdateTimes(std::function<Clock::time_point()> now = Clock::now) : now_(std::move(now)) {}

  // The sheet was updated just now.
  void Mark(const std::string& sheet);
  // The store holds exactly these sheets, all updated just now.
  void ResetTo(const std::vector<std::string>& sheets);
  // Milliseconds since each known sheet's last update.
  std::map<std::string, long long> AgesMs();

 private:
  std::function<Clock::time_point()> now_;
  std::mutex mutex_;
  std::map<std::string, Clock::time_point> updated_;
};

}  // namespace Editor

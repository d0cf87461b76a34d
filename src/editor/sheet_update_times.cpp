#include "editor/sheet_update_times.h"

namespace Editor {

void SheetUpdateTimes::Mark(const std::string& sheet) {
  auto now = now_();
  std::lock_guard lock(mutex_);
  updated_[sheet] = now;
}

void SheetUpdateTimes::ResetTo(const std::vector<std::string>& sheets) {
  auto now = now_();
  std::lock_guard lock(mutex_);
  updated_.clear();
  for (const auto& sheet : sheets) updated_[sheet] = now;
}

std::map<std::string, long long> SheetUpdateTimes::AgesMs() {
  auto now = now_();
  std::lock_guard lock(mutex_);
  std::map<std::string, long long> ages;
  for (const auto& [sheet, at] : updated_)
    ages[sheet] = std::chrono::duration_cast<std::chrono::milliseconds>(now - at).count();
  return ages;
}

}  // namespace Editor

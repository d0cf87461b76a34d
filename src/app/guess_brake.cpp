#include "app/guess_brake.h"

#include <algorithm>

namespace app {

bool GuessBrake::MayTry(const std::string& address, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  auto found = records_.find(address);
  return found == records_.end() || now >= found->second.free_at;
}

void GuessBrake::Failed(const std::string& address, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  auto found = records_.find(address);
  if (found != records_.end() && now - found->second.last_failure >= options_.forget_after) {
    records_.erase(found);
    found = records_.end();
  }
  if (found == records_.end()) {
    if (records_.size() >= options_.max_addresses) ForgetStale(now);
    found = records_.emplace(address, Record{}).first;
  }
  Record& record = found->second;
  ++record.failures;
  record.last_failure = now;
  int over = record.failures - options_.free_failures;
  if (over <= 0) return;
  auto wait = options_.first_wait;
  for (int i = 1; i < over && wait < options_.longest_wait; ++i) wait *= 2;
  record.free_at = now + std::min(wait, options_.longest_wait);
}

void GuessBrake::Succeeded(const std::string& address) {
  std::lock_guard lock(mutex_);
  records_.erase(address);
}

void GuessBrake::ForgetStale(Clock::time_point now) {
  std::erase_if(records_, [&](const auto& entry) { return now - entry.second.last_failure >= options_.forget_after; });
  if (records_.size() < options_.max_addresses) return;
  auto stalest = std::min_element(records_.begin(), records_.end(), [](const auto& a, const auto& b) {
    return a.second.last_failure < b.second.last_failure;
  });
  records_.erase(stalest);
}

}  // namespace app

// A brake on guessing a secret (the outside token, the login password) from
// one client address. The first few failures cost nothing; after them every
// further failure makes that address wait twice as long as the last time
// (up to a limit) before its next attempt is checked at all. Attempts made
// while it waits are refused unchecked and do not count, so a user who
// mistyped gets in once the wait is over; a success clears the address.
// Other addresses are never slowed. Thread-safe.
#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>

namespace app {

class GuessBrake {
 public:
  using Clock = std::chrono::steady_clock;

  struct Options {
    int free_failures = 5;
    std::chrono::milliseconds first_wait{500};
    std::chrono::milliseconds longest_wait{60'000};
    // An address without a failure for this long starts afresh.
    std::chrono::milliseconds forget_after{std::chrono::minutes(15)};
    // Addresses remembered at most; the stalest is forgotten first.
    std::size_t max_addresses = 4096;
  };

  GuessBrake() : GuessBrake(Options{}) {}
  explicit GuessBrake(Options options) : options_(options) {}

  // Whether an attempt from `address` may be checked now.
  bool MayTry(const std::string& address, Clock::time_point now = Clock::now());
  void Failed(const std::string& address, Clock::time_point now = Clock::now());
  void Succeeded(const std::string& address);

 private:
  struct Record {
    int failures = 0;
    Clock::time_point last_failure;
    Clock::time_point free_at;  // attempts before this are refused unchecked
  };
  void ForgetStale(Clock::time_point now);  // under mutex_

  const Options options_;
  std::mutex mutex_;
  std::map<std::string, Record> records_;
};

}  // namespace app

/*
 * Checks GuessBrake, which counts failed attempts per address and, through MayTry, answers whether
 * the wait after the latest failure has passed. Every call is given an explicit time, taken from a
 * clock point one hour past its epoch, so the tests control time exactly.
 */
#include "app/guess_brake.h"

#include <gtest/gtest.h>

namespace {

using app::GuessBrake;
using std::chrono::milliseconds;

TEST(GuessBrakeTest, WaitsGrowAfterTheFreeFailuresForThatAddressOnly) {
  GuessBrake brake({.free_failures = 2,
                    .first_wait = milliseconds(100),
                    .longest_wait = milliseconds(300),
                    .forget_after = milliseconds(10'000),
                    .max_addresses = 8});
  auto t0 = GuessBrake::Clock::time_point{} + std::chrono::hours(1);
  auto at = [&](int ms) { return t0 + milliseconds(ms); };
  brake.Failed("a", at(0));
  brake.Failed("a", at(1));
  EXPECT_TRUE(brake.MayTry("a", at(1))) << "the free failures cost nothing";
  // Each failure past them doubles the wait, up to the longest.
  struct Step {
    int failed_at;
    int wait;
  } steps[] = {{10, 100}, {200, 200}, {500, 300}, {900, 300}};
  for (const auto& step : steps) {
    brake.Failed("a", at(step.failed_at));
    EXPECT_FALSE(brake.MayTry("a", at(step.failed_at + step.wait - 1))) << step.failed_at;
    EXPECT_TRUE(brake.MayTry("a", at(step.failed_at + step.wait))) << step.failed_at;
  }
  EXPECT_TRUE(brake.MayTry("b", at(901))) << "another address";
  brake.Succeeded("a");
  brake.Failed("a", at(2000));
  EXPECT_TRUE(brake.MayTry("a", at(2000))) << "a success starts afresh";
  // A long quiet spell forgets the failures too.
  for (int i = 0; i < 3; ++i) brake.Failed("c", at(i));
  EXPECT_FALSE(brake.MayTry("c", at(3)));
  // forget_after is 10,000 ms and this failure comes 20,000 ms in, so the earlier count for c is
  // forgotten and this failure is free again.
  brake.Failed("c", at(20'000));
  EXPECT_TRUE(brake.MayTry("c", at(20'000)));
}

TEST(GuessBrakeTest, RemembersBoundedlyManyAddresses) {
  GuessBrake brake({.free_failures = 0,
                    .first_wait = milliseconds(1000),
                    .longest_wait = milliseconds(1000),
                    .forget_after = milliseconds(60'000),
                    .max_addresses = 2});
  auto t0 = GuessBrake::Clock::time_point{} + std::chrono::hours(1);
  brake.Failed("a", t0);
  brake.Failed("b", t0 + milliseconds(1));
  brake.Failed("c", t0 + milliseconds(2));  // "a", the stalest, makes room
  // With max_addresses 2, the third address pushes out the one whose last failure is oldest.
  // Because free_failures is 0, every remembered failure blocks for 1000 ms, so only the evicted a
  // may try.
  EXPECT_TRUE(brake.MayTry("a", t0 + milliseconds(3)));
  EXPECT_FALSE(brake.MayTry("b", t0 + milliseconds(3)));
  EXPECT_FALSE(brake.MayTry("c", t0 + milliseconds(3)));
}

}  // namespace

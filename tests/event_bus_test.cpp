/*
 * Checks Platform::EventBus. Handlers registered with On for a name are removed with Off. Sinks
 * added with AddSink see every emitted event, with its values as a JSON array and the origin
 * pointer. Emit is called from many threads at once, and handlers emit in turn.
 */
#include "platform/event_bus.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

TEST(EventBus, DeliversToSubscribersOfTheNameAndToEverySink) {
  Platform::EventBus bus;
  std::vector<std::string> got;
  int id = bus.On("a", [&](const std::vector<nlohmann::json>& v) { got.push_back("a:" + v.at(0).dump()); });
  bus.On("b", [&](const std::vector<nlohmann::json>&) { got.push_back("b"); });
  std::vector<std::pair<std::string, const void*>> sunk;
  bus.AddSink([&](const std::string& name, const nlohmann::json& values, const void* origin) {
    EXPECT_TRUE(values.is_array());
    sunk.emplace_back(name, origin);
  });
  int page = 0;
  bus.Emit("a", {1});
  // c has no subscriber, yet the sink still receives it with origin &page.
  bus.Emit("c", {}, &page);
  bus.Off(id);
  bus.Emit("a", {2});
  EXPECT_EQ(got, (std::vector<std::string>{"a:1"}));
  // Three emits give three sink calls, the one after Off included.
  ASSERT_EQ(sunk.size(), 3u);
  EXPECT_EQ(sunk[1], (std::pair<std::string, const void*>{"c", &page}));
}

TEST(EventBus, EmitsFromManyThreadsAndLetsHandlersEmit) {
  Platform::EventBus bus;
  std::atomic<int> pings = 0, pongs = 0;
  bus.On("ping", [&](const std::vector<nlohmann::json>&) {
    ++pings;
    // Emitting from inside a handler must not deadlock, and each ping yields exactly one pong.
    bus.Emit("pong", {});
  });
  bus.On("pong", [&](const std::vector<nlohmann::json>&) { ++pongs; });
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 500; ++i) bus.Emit("ping", {i});
    });
  for (auto& t : threads) t.join();
  // 8 threads times 500 pings each gives 4000.
  EXPECT_EQ(pings, 4000);
  EXPECT_EQ(pongs, 4000);
}

}  // namespace

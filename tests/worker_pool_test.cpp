#include "platform/worker_pool.h"

#include <gtest/gtest.h>

#include <future>
#include <stdexcept>

namespace {

// A task that throws must not end its thread: the next task still runs.
TEST(WorkerPoolTest, ATaskThatThrowsLeavesTheWorkerRunning) {
  Platform::WorkerPool pool(1);
  std::promise<void> ran;
  pool.Post([] { throw std::runtime_error("task failed"); });
  pool.Post([] { throw 42; });
  pool.Post([&] { ran.set_value(); });
  ran.get_future().get();
}

}  // namespace

#include "platform/worker_pool.h"

#include <cstdio>
#include <exception>

namespace Platform {

WorkerPool::WorkerPool(unsigned threads) {
  for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this] { Work(); });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& t : threads_) t.join();
}

void WorkerPool::Post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  wake_.notify_one();
}

void WorkerPool::Work() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
      if (tasks_.empty()) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    // A task that throws must not take the thread, and with it the
    // program, down; callers turn their own failures into answers.
    try {
      task();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "worker: task failed: %s\n", e.what());
    } catch (...) {
      std::fprintf(stderr, "worker: task failed\n");
    }
  }
}

}  // namespace Platform

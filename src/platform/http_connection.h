// Connection plumbing under HttpServer: a buffered stream over one accepted
// socket with per-operation time-outs, and the worker pool that serves
// connections. Internal to http_server.cpp and its tests.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <httplib.h>

namespace Platform {

// One connection's stream. Reads are buffered (the request parser reads
// byte by byte). Every read or write waits at most its time-out, so a slow
// or silent peer cannot hold a worker. Used by one thread at a time.
class SocketStream : public httplib::Stream {
 public:
  SocketStream(int fd, std::chrono::milliseconds read_timeout, std::chrono::milliseconds write_timeout)
      : fd_(fd), read_timeout_(read_timeout), write_timeout_(write_timeout) {}

  bool is_readable() const override;
  bool is_writable() const override;
  ssize_t read(char* ptr, size_t size) override;
  ssize_t write(const char* ptr, size_t size) override;
  void get_remote_ip_and_port(std::string& ip, int& port) const override;
  void get_local_ip_and_port(std::string& ip, int& port) const override;
  socket_t socket() const override { return fd_; }

  // Waits until the next request begins to arrive. False when `patience`
  // ran out, the peer closed or `give_up` turned true.
  bool WaitForRequest(std::chrono::milliseconds patience, const std::function<bool()>& give_up);

 private:
  bool Buffered() const { return pos_ < end_; }

  int fd_;
  std::chrono::milliseconds read_timeout_;
  std::chrono::milliseconds write_timeout_;
  char buffer_[16384];
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
};

// Grows one thread per waiting connection up to `max_threads`; past that,
// connections wait in line and Crowded() tells the busy ones to stop
// keeping idle connections open. Threads end at shutdown().
class ConnectionPool : public httplib::TaskQueue {
 public:
  explicit ConnectionPool(std::size_t max_threads) : max_threads_(max_threads) {}
  ~ConnectionPool() override;

  void enqueue(std::function<void()> fn) override;
  void shutdown() override;
  bool Crowded() const { return waiting_.load(std::memory_order_relaxed) > 0; }

 private:
  void Work();
  void UpdateWaiting();  // under mutex_

  const std::size_t max_threads_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> jobs_;
  std::vector<std::thread> threads_;
  std::size_t idle_ = 0;
  bool stopping_ = false;
  std::atomic<std::size_t> waiting_{0};
};

}  // namespace Platform

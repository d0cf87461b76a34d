// Connection plumbing under HttpServer: a buffered stream over one accepted
// socket with time-outs and a per-request deadline, the connection record
// that moves between the request gate and the workers, and the worker pool.
// Internal to http_server.cpp, http_gate.cpp and their tests.
#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Platform {

using SteadyClock = std::chrono::steady_clock;

// One connection's stream. Reads are buffered (the request parser reads
// byte by byte); the gate fills the buffer while a request head arrives,
// the parser then takes the head from it. Every read or write waits at most
// its time-out, and the reads of a request end at its deadline as well.
// Used by one thread at a time.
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

  enum class Fill { Data, Nothing, Closed };
  // Appends what the socket holds now, without waiting.
  Fill FillNow();
  // Whether the unread bytes hold a whole request head.
  bool HeadBuffered() const;
  std::size_t Unread() const { return buffer_.size() - pos_; }

  // A request begins: its body may take `grace` plus one second for every
  // `min_bytes_per_second` it carries; reads past that fail.
  void BeginRequest(SteadyClock::time_point now, std::chrono::milliseconds grace, std::size_t min_bytes_per_second);

 private:
  bool Buffered() const { return pos_ < buffer_.size(); }
  std::chrono::milliseconds ReadWait() const;  // how long the next read may wait

  int fd_;
  std::chrono::milliseconds read_timeout_;
  std::chrono::milliseconds write_timeout_;
  std::string buffer_;
  std::size_t pos_ = 0;
  SteadyClock::time_point request_start_{};
  std::chrono::milliseconds grace_{0};
  std::size_t min_rate_ = 0;  // 0: no deadline
  std::size_t taken_ = 0;     // bytes handed to the parser since the request began
};

// One accepted connection with what its owner keeps about it.
struct Connection {
  Connection(int fd, std::string address, std::chrono::milliseconds read_timeout,
             std::chrono::milliseconds write_timeout)
      : fd(fd), address(std::move(address)), stream(fd, read_timeout, write_timeout) {}

  int fd;
  std::string address;  // the peer's IP address
  SocketStream stream;
  std::size_t served = 0;  // requests answered so far
};
using ConnectionPtr = std::shared_ptr<Connection>;

// Runs jobs on up to `max_threads` threads, started as jobs arrive; past
// that, jobs wait in line. Threads end at Shutdown().
class ConnectionPool {
 public:
  explicit ConnectionPool(std::size_t max_threads) : max_threads_(max_threads) {}
  ~ConnectionPool();

  void Enqueue(std::function<void()> job);
  // Runs what is queued, then joins the threads.
  void Shutdown();

 private:
  void Work();

  const std::size_t max_threads_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> jobs_;
  std::vector<std::thread> threads_;
  std::size_t idle_ = 0;
  bool stopping_ = false;
};

}  // namespace Platform

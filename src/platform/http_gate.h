// The request gate of HttpServer: one thread that holds every connection
// while it waits for its next request head, so a peer that sends slowly, or
// nothing, costs a file descriptor and never a worker. A connection leaves
// the gate for `ready` once a whole head has arrived; it is handed to `drop`
// (to be closed) when the peer closes, when its head grows past the bound,
// or when a deadline passes: no byte of a new request within the idle
// time-out, no byte for the read time-out within a head, or the head not
// complete within the head time-out. Thread-safe; `ready` and `drop` run on
// the gate's thread.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/http_connection.h"

namespace Platform {

struct GateTimeouts {
  std::chrono::milliseconds idle;  // waiting for the first byte of a request
  std::chrono::milliseconds read;  // between two bytes of a head
  std::chrono::milliseconds head;  // first byte to the end of the head
  std::size_t max_head_bytes;
};

class RequestGate {
 public:
  using Handoff = std::function<void(ConnectionPtr)>;

  RequestGate(GateTimeouts timeouts, Handoff ready, Handoff drop);
  ~RequestGate();  // Stop()
  RequestGate(const RequestGate&) = delete;
  RequestGate& operator=(const RequestGate&) = delete;

  // Takes a connection until its next request head is complete (at once
  // when it is buffered already).
  void Wait(ConnectionPtr connection);
  // Drops every held connection and ends the thread; later Waits drop theirs.
  void Stop();

 private:
  struct Held {
    ConnectionPtr connection;
    SteadyClock::time_point since;       // entered the gate
    SteadyClock::time_point first_byte;  // of the head; epoch while none came
    SteadyClock::time_point last_byte;
  };
  void Run();
  void TakeIncoming();
  void Readable(int fd);
  void Release(int fd, bool ready);
  void DropOverdue(SteadyClock::time_point now);

  const GateTimeouts timeouts_;
  const Handoff ready_;
  const Handoff drop_;
  int epoll_fd_ = -1;
  int wake_fd_ = -1;

  std::mutex mutex_;
  std::vector<ConnectionPtr> incoming_;
  bool stopping_ = false;

  std::map<int, Held> held_;  // gate thread only
  std::thread thread_;
};

}  // namespace Platform

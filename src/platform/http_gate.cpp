#include "platform/http_gate.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

namespace Platform {

namespace {

// How often deadlines are looked at; a dropped connection may outlive its
// deadline by this much.
constexpr std::chrono::milliseconds kTick{50};

constexpr std::string_view kHeadTooLarge =
    "HTTP/1.1 431 Request Header Fields Too Large\r\nConnection: close\r\nContent-Length: 0\r\n\r\n";

}  // namespace

RequestGate::RequestGate(GateTimeouts timeouts, Handoff ready, Handoff drop)
    : timeouts_(timeouts), ready_(std::move(ready)), drop_(std::move(drop)) {
  epoll_fd_ = ::epoll_create1(EPOLL_CLOEXEC);
  wake_fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  epoll_event wake{};
  wake.events = EPOLLIN;
  wake.data.fd = wake_fd_;
  ::epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, wake_fd_, &wake);
  thread_ = std::thread([this] { Run(); });
}

RequestGate::~RequestGate() {
  Stop();
  ::close(wake_fd_);
  ::close(epoll_fd_);
}

void RequestGate::Wait(ConnectionPtr connection) {
  {
    std::lock_guard lock(mutex_);
    if (!stopping_) {
      incoming_.push_back(std::move(connection));
      connection = nullptr;
    }
  }
  if (connection) return drop_(std::move(connection));
  std::uint64_t one = 1;
  [[maybe_unused]] auto written = ::write(wake_fd_, &one, sizeof one);
}

void RequestGate::Stop() {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    stopping_ = true;
  }
  std::uint64_t one = 1;
  [[maybe_unused]] auto written = ::write(wake_fd_, &one, sizeof one);
  thread_.join();
}

void RequestGate::Run() {
  epoll_event events[64];
  auto last_tick = SteadyClock::now();
  for (;;) {
    int n = ::epoll_wait(epoll_fd_, events, 64, static_cast<int>(kTick.count()));
    if (n < 0 && errno != EINTR) break;
    for (int i = 0; i < n; ++i) {
      if (events[i].data.fd == wake_fd_) {
        std::uint64_t count;
        [[maybe_unused]] auto got = ::read(wake_fd_, &count, sizeof count);
      } else {
        Readable(events[i].data.fd);
      }
    }
    {
      std::lock_guard lock(mutex_);
      if (stopping_) break;
    }
    TakeIncoming();
    auto now = SteadyClock::now();
    if (now - last_tick >= kTick) {
      DropOverdue(now);
      last_tick = now;
    }
  }
  // Stopping: whatever is held or still arriving is dropped.
  TakeIncoming();
  while (!held_.empty()) Release(held_.begin()->first, /*ready=*/false);
}

void RequestGate::TakeIncoming() {
  std::vector<ConnectionPtr> arrived;
  {
    std::lock_guard lock(mutex_);
    arrived.swap(incoming_);
  }
  auto now = SteadyClock::now();
  for (auto& connection : arrived) {
    if (connection->stream.HeadBuffered()) {
      ready_(std::move(connection));
      continue;
    }
    int fd = connection->fd;
    bool partial = connection->stream.Unread() > 0;
    held_[fd] = Held{std::move(connection), now, partial ? now : SteadyClock::time_point{}, now};
    epoll_event event{};
    event.events = EPOLLIN | EPOLLRDHUP;
    event.data.fd = fd;
    if (::epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, fd, &event) != 0) Release(fd, /*ready=*/false);
  }
}

void RequestGate::Readable(int fd) {
  auto found = held_.find(fd);
  if (found == held_.end()) return;
  Held& held = found->second;
  SocketStream& stream = held.connection->stream;
  auto fill = stream.FillNow();
  if (fill == SocketStream::Fill::Closed) return Release(fd, false);
  if (fill == SocketStream::Fill::Nothing) return;
  auto now = SteadyClock::now();
  if (held.first_byte == SteadyClock::time_point{}) held.first_byte = now;
  held.last_byte = now;
  if (stream.HeadBuffered()) return Release(fd, true);
  if (stream.Unread() > timeouts_.max_head_bytes) {
    [[maybe_unused]] auto sent = ::send(fd, kHeadTooLarge.data(), kHeadTooLarge.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    Release(fd, false);
  }
}

void RequestGate::Release(int fd, bool ready) {
  auto found = held_.find(fd);
  if (found == held_.end()) return;
  ConnectionPtr connection = std::move(found->second.connection);
  held_.erase(found);
  ::epoll_ctl(epoll_fd_, EPOLL_CTL_DEL, fd, nullptr);
  if (ready)
    ready_(std::move(connection));
  else
    drop_(std::move(connection));
}

void RequestGate::DropOverdue(SteadyClock::time_point now) {
  std::vector<int> overdue;
  for (const auto& [fd, held] : held_) {
    bool late = held.first_byte == SteadyClock::time_point{}
                    ? now - held.since >= timeouts_.idle
                    : now - held.last_byte >= timeouts_.read || now - held.first_byte >= timeouts_.head;
    if (late) overdue.push_back(fd);
  }
  for (int fd : overdue) Release(fd, false);
}

}  // namespace Platform

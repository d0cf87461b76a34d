#include "platform/http_connection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

namespace Platform {

namespace {

// Waits for `events` on `fd` for at most `timeout`; false on time-out or error.
bool WaitFd(int fd, short events, std::chrono::milliseconds timeout) {
  pollfd p{fd, events, 0};
  for (;;) {
    int r = ::poll(&p, 1, static_cast<int>(timeout.count()));
    if (r > 0) return true;
    if (r == 0) return false;
    if (errno != EINTR) return false;
  }
}

void AddressText(const sockaddr_storage& addr, std::string& ip, int& port) {
  char text[INET6_ADDRSTRLEN] = "";
  if (addr.ss_family == AF_INET) {
    const auto& a = reinterpret_cast<const sockaddr_in&>(addr);
    ::inet_ntop(AF_INET, &a.sin_addr, text, sizeof text);
    port = ntohs(a.sin_port);
  } else if (addr.ss_family == AF_INET6) {
    const auto& a = reinterpret_cast<const sockaddr_in6&>(addr);
    ::inet_ntop(AF_INET6, &a.sin6_addr, text, sizeof text);
    port = ntohs(a.sin6_port);
  }
  ip = text;
}

constexpr std::size_t kReadChunk = 16384;

// Receives up to kReadChunk bytes onto the end of `buffer`.
ssize_t ReceiveInto(int fd, std::string& buffer, int flags) {
  std::size_t had = buffer.size();
  buffer.resize(had + kReadChunk);
  ssize_t n;
  do {
    n = ::recv(fd, buffer.data() + had, kReadChunk, flags);
  } while (n < 0 && errno == EINTR);
  buffer.resize(had + static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
  return n;
}

}  // namespace

bool SocketStream::is_readable() const {
  if (Buffered()) return true;
  auto wait = ReadWait();
  return wait.count() > 0 && WaitFd(fd_, POLLIN, wait);
}

bool SocketStream::is_writable() const { return WaitFd(fd_, POLLOUT, write_timeout_); }

std::chrono::milliseconds SocketStream::ReadWait() const {
  if (min_rate_ == 0) return read_timeout_;
  auto allowed = request_start_ + grace_ + std::chrono::milliseconds(taken_ * 1000 / min_rate_);
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(allowed - SteadyClock::now());
  return std::min(read_timeout_, left);
}

ssize_t SocketStream::read(char* ptr, size_t size) {
  if (!Buffered()) {
    buffer_.clear();
    pos_ = 0;
    auto wait = ReadWait();
    if (wait.count() <= 0 || !WaitFd(fd_, POLLIN, wait)) return -1;
    ssize_t n = ReceiveInto(fd_, buffer_, 0);
    if (n <= 0) return n;
  }
  std::size_t take = std::min(size, buffer_.size() - pos_);
  std::memcpy(ptr, buffer_.data() + pos_, take);
  pos_ += take;
  taken_ += take;
  return static_cast<ssize_t>(take);
}

ssize_t SocketStream::write(const char* ptr, size_t size) {
  if (!WaitFd(fd_, POLLOUT, write_timeout_)) return -1;
  ssize_t n;
  do {
    n = ::send(fd_, ptr, size, MSG_NOSIGNAL);
  } while (n < 0 && errno == EINTR);
  return n;
}

void SocketStream::get_remote_ip_and_port(std::string& ip, int& port) const {
  sockaddr_storage addr{};
  socklen_t len = sizeof addr;
  if (::getpeername(fd_, reinterpret_cast<sockaddr*>(&addr), &len) == 0) AddressText(addr, ip, port);
}

void SocketStream::get_local_ip_and_port(std::string& ip, int& port) const {
  sockaddr_storage addr{};
  socklen_t len = sizeof addr;
  if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) == 0) AddressText(addr, ip, port);
}

SocketStream::Fill SocketStream::FillNow() {
  if (pos_ == buffer_.size()) {
    buffer_.clear();
    pos_ = 0;
  }
  ssize_t n = ReceiveInto(fd_, buffer_, MSG_DONTWAIT);
  if (n > 0) return Fill::Data;
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return Fill::Nothing;
  return Fill::Closed;
}

bool SocketStream::HeadBuffered() const {
  std::string_view unread(buffer_.data() + pos_, buffer_.size() - pos_);
  return unread.find("\n\r\n") != std::string_view::npos || unread.find("\n\n") != std::string_view::npos;
}

void SocketStream::BeginRequest(SteadyClock::time_point now, std::chrono::milliseconds grace,
                                std::size_t min_bytes_per_second) {
  request_start_ = now;
  grace_ = grace;
  min_rate_ = min_bytes_per_second;
  taken_ = 0;
}

ConnectionPool::~ConnectionPool() { Shutdown(); }

void ConnectionPool::Enqueue(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
    if (jobs_.size() > idle_ && threads_.size() < max_threads_) threads_.emplace_back([this] { Work(); });
  }
  cv_.notify_one();
}

void ConnectionPool::Shutdown() {
  {
    std::lock_guard lock(mutex_);
    if (stopping_ && threads_.empty()) return;
    stopping_ = true;
  }
  cv_.notify_all();
  for (auto& t : threads_) t.join();
  threads_.clear();
}

void ConnectionPool::Work() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      ++idle_;
      cv_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      --idle_;
      if (jobs_.empty()) return;  // stopping, nothing left to run
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job();
  }
}

}  // namespace Platform

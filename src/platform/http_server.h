// An HTTP/1.1 server over one RouteTable, on cpp-httplib's request parser.
// Each connection is served on a worker thread of its own (the pool grows
// to `max_workers`); reads and writes time out, idle keep-alive connections
// are closed after `keep_alive_timeout` or at once when other connections
// wait for a worker. Nagle's algorithm is off on every connection.
//
// Before any handler runs: paths are cleaned (a request for an unclean path
// is redirected with 301 to its clean form), and a body declared larger
// than `max_body_bytes` is refused with 413.
//
// Thread-safety: Close() may be called from any thread at any time, also
// while Serve() runs on another; the other methods belong to the owner.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "lib/result.h"
#include "platform/http_routes.h"

namespace Platform {

struct HttpServerOptions {
  std::size_t max_workers = 128;
  std::chrono::milliseconds read_timeout{5000};
  std::chrono::milliseconds write_timeout{5000};
  std::chrono::milliseconds keep_alive_timeout{5000};
  std::size_t keep_alive_max_requests = 1000;
  std::size_t max_body_bytes = std::size_t{512} << 20;
};

// The answer to a body over the bound.
std::string BodyTooLargeText(std::size_t limit);

// Tries to listen on TCP host:port and closes the listener again at once.
// The error text names the address and the system's reason.
Lib::Status TryListen(const std::string& host, int port);

class HttpServer {
 public:
  HttpServer(std::shared_ptr<const RouteTable> routes, HttpServerOptions options = {});
  ~HttpServer();  // closes and waits for the serving thread
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds and listens on host:port ("" means every IPv4 address).
  Lib::Status Listen(const std::string& host, int port);
  // Listens on a port the system picks and returns it.
  Lib::Result<int> ListenAnyPort(const std::string& host);
  // Serves the listener on the calling thread until Close(). An error means
  // serving broke down for another reason.
  Lib::Status Serve();
  // Serves on a background thread; `on_failure` runs there if serving ends
  // with an error other than Close().
  void ServeInBackground(std::function<void(const Lib::Error&)> on_failure);
  // Closes the listener and every open connection at once, without waiting
  // for requests in progress. Closing again, or before Listen, succeeds.
  Lib::Status Close();

 private:
  class Core;
  friend class Core;
  void Dispatch(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader* reader);
  bool Register(int fd);
  void Unregister(int fd);

  std::shared_ptr<const RouteTable> routes_;
  HttpServerOptions options_;
  std::unique_ptr<Core> core_;
  std::thread serving_;

  std::mutex connections_mutex_;
  std::set<int> connections_;
  bool closing_ = false;
};

}  // namespace Platform

// An HTTP/1.1 server over one RouteTable, on cpp-httplib's request parser.
// One thread holds every connection while its next request head arrives;
// only a connection with a whole head takes a worker thread (the pool grows
// to `max_workers`), so slow or idle peers never stall the others. A head
// must arrive within `head_timeout` of its first byte, a body at
// `body_min_bytes_per_second` after `body_grace`; every read and write times
// out besides. Idle keep-alive connections are closed after
// `keep_alive_timeout`. Connections beyond `max_connections`, or beyond
// `max_connections_per_address` from one peer address, are closed at once.
// Nagle's algorithm is off on every connection.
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
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "lib/result.h"
#include "platform/http_routes.h"

namespace Platform {

struct Connection;

struct HttpServerOptions {
  std::size_t max_workers = 128;
  std::chrono::milliseconds read_timeout{5000};
  std::chrono::milliseconds write_timeout{5000};
  std::chrono::milliseconds keep_alive_timeout{5000};
  std::size_t keep_alive_max_requests = 1000;
  std::size_t max_body_bytes = std::size_t{512} << 20;
  std::chrono::milliseconds head_timeout{10000};
  std::size_t max_head_bytes = 64 * 1024;
  std::chrono::milliseconds body_grace{10000};
  std::size_t body_min_bytes_per_second = 32 * 1024;
  // Above the 64 keep-alive clients a busy pusher may hold, below the
  // workers, so one address can never take them all.
  std::size_t max_connections_per_address = 100;
  std::size_t max_connections = 800;  // well below the usual 1024 descriptors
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
  // Counts an accepted connection; false when it is one too many.
  bool Register(const Connection& c);
  // Forgets and closes it.
  void Drop(const Connection& c);

  std::shared_ptr<const RouteTable> routes_;
  HttpServerOptions options_;
  std::unique_ptr<Core> core_;
  std::thread serving_;

  std::mutex connections_mutex_;
  std::set<int> connections_;
  std::map<std::string, std::size_t> per_address_;
  bool closing_ = false;
};

}  // namespace Platform

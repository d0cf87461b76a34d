#include "platform/http_server.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "lib/clean_path.h"
#include "lib/percent_encoding.h"
#include "platform/http_connection.h"
#include "platform/http_gate.h"

namespace Platform {

namespace {

// Set by a handler's dispatch when the connection must not carry another
// request (a body left unread); read by the connection loop on the same thread.
thread_local bool t_close_after_response = false;
// Status of the answer just written, recorded by the server's logger hook.
thread_local int t_last_status = 0;

const char* kAnyBodyPath = R"([\s\S]*)";

bool ExpectsBody(const std::string& method) {
  return method == "POST" || method == "PUT" || method == "PATCH" || method == "DELETE";
}

void ReuseAddress(socket_t fd) {
  // SO_REUSEADDR only: a restart may take a port in TIME_WAIT, but no other
  // process can share a port we listen on (as SO_REUSEPORT would allow).
  int yes = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

std::string BindHost(const std::string& host) { return host.empty() ? "0.0.0.0" : host; }

}  // namespace

std::string BodyTooLargeText(std::size_t limit) { return "请求内容超过上限(" + std::to_string(limit) + "字节)"; }

Lib::Status TryListen(const std::string& host, int port) {
  std::string address = host + ":" + std::to_string(port);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  std::string service = std::to_string(port);
  if (int rc = ::getaddrinfo(BindHost(host).c_str(), service.c_str(), &hints, &found); rc != 0)
    return Lib::Fail("listen tcp " + address + ": " + ::gai_strerror(rc));
  std::string failure;
  int fd = ::socket(found->ai_family, found->ai_socktype, found->ai_protocol);
  if (fd < 0) {
    failure = std::string("socket: ") + std::strerror(errno);
  } else {
    ReuseAddress(fd);
    if (::bind(fd, found->ai_addr, found->ai_addrlen) != 0)
      failure = std::string("bind: ") + std::strerror(errno);
    else if (::listen(fd, SOMAXCONN) != 0)
      failure = std::string("listen: ") + std::strerror(errno);
    ::close(fd);
  }
  ::freeaddrinfo(found);
  if (!failure.empty()) return Lib::Fail("listen tcp " + address + ": " + failure);
  return {};
}

// httplib's accept loop hands each socket to its task queue; this one runs
// the hand-over at once, on the accepting thread, as it only files the
// connection with the gate.
class RunAtOnce : public httplib::TaskQueue {
 public:
  void enqueue(std::function<void()> fn) override { fn(); }
  void shutdown() override {}
};

// cpp-httplib's server with our own connection handling: accepted sockets
// wait in the request gate until a request head is complete and only then
// take a worker, which parses and answers with httplib's own code. Idle and
// slow connections thus hold no worker; each request's body has a deadline.
class HttpServer::Core : public httplib::Server {
 public:
  explicit Core(HttpServer& owner)
      : owner_(owner),
        workers_(owner.options_.max_workers),
        gate_(
            GateTimeouts{owner.options_.keep_alive_timeout, owner.options_.read_timeout, owner.options_.head_timeout,
                         owner.options_.max_head_bytes},
            [this](ConnectionPtr c) { workers_.Enqueue([this, c = std::move(c)] { Serve(c); }); },
            [this](ConnectionPtr c) { owner_.Drop(*c); }) {
    const auto& o = owner_.options_;
    new_task_queue = [] { return new RunAtOnce; };
    set_socket_options(ReuseAddress);
    set_tcp_nodelay(true);
    set_read_timeout(o.read_timeout);
    set_write_timeout(o.write_timeout);
    // After a malformed request the stream cannot be trusted to be in step.
    set_logger([](const httplib::Request&, const httplib::Response& res) { t_last_status = res.status; });
    set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
      if (ExpectsBody(req.method)) return HandlerResponse::Unhandled;  // goes to the readers below
      owner_.Dispatch(req, res, nullptr);
      return HandlerResponse::Handled;
    });
    auto with_body = [this](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
      owner_.Dispatch(req, res, &reader);
    };
    Post(kAnyBodyPath, with_body);
    Put(kAnyBodyPath, with_body);
    Patch(kAnyBodyPath, with_body);
    Delete(kAnyBodyPath, with_body);
  }

  // The gate drops what it holds; workers finish what they serve (Close()
  // has cut their sockets) before the handlers and the owner go.
  ~Core() override {
    gate_.Stop();
    workers_.Shutdown();
  }

  // httplib listens with a backlog of 5: a burst of connections would
  // overflow it and lose handshakes. Listening again only raises it.
  void RaiseBacklog() {
    socket_t fd = svr_sock_.load();
    if (fd != INVALID_SOCKET) ::listen(fd, SOMAXCONN);
  }

  void CloseListener() {
    socket_t fd = svr_sock_.exchange(INVALID_SOCKET);
    if (fd != INVALID_SOCKET) {
      ::shutdown(fd, SHUT_RDWR);
      ::close(fd);
    }
  }

 private:
  bool process_and_close_socket(socket_t sock) override {
    const auto& o = owner_.options_;
    auto connection = std::make_shared<Connection>(sock, std::string(), o.read_timeout, o.write_timeout);
    int port = 0;
    connection->stream.get_remote_ip_and_port(connection->address, port);
    if (!owner_.Register(*connection)) {
      ::close(sock);
      return false;
    }
    int one = 1;
    ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    gate_.Wait(std::move(connection));
    return true;
  }

  // Answers the requests of a connection whose next head has arrived, for
  // as long as the following ones are already buffered too.
  void Serve(const ConnectionPtr& c) {
    const auto& o = owner_.options_;
    for (;;) {
      bool last = c->served + 1 >= o.keep_alive_max_requests;
      bool connection_closed = false;
      t_close_after_response = false;
      t_last_status = 0;
      c->stream.BeginRequest(SteadyClock::now(), o.body_grace, o.body_min_bytes_per_second);
      bool ok = process_request(c->stream, last, connection_closed, nullptr);
      ++c->served;
      bool malformed = t_last_status == 400 || t_last_status == 413 || t_last_status == 414;
      if (!ok || connection_closed || last || t_close_after_response || malformed) return owner_.Drop(*c);
      if (!c->stream.HeadBuffered()) return gate_.Wait(c);
    }
  }

  HttpServer& owner_;
  ConnectionPool workers_;
  RequestGate gate_;
};

HttpServer::HttpServer(std::shared_ptr<const RouteTable> routes, HttpServerOptions options)
    : routes_(std::move(routes)), options_(options), core_(std::make_unique<Core>(*this)) {}

HttpServer::~HttpServer() {
  Close();
  if (serving_.joinable()) serving_.join();
  // The core's gate and workers drop their connections through this object:
  // they end before its members do.
  core_.reset();
}

Lib::Status HttpServer::Listen(const std::string& host, int port) {
  if (core_->bind_to_port(BindHost(host), port)) {
    core_->RaiseBacklog();
    return {};
  }
  // httplib reports only a flag: ask the system for the reason.
  if (auto reason = TryListen(host, port); !reason) return reason;
  return Lib::Fail("listen tcp " + host + ":" + std::to_string(port) + ": failed");
}

Lib::Result<int> HttpServer::ListenAnyPort(const std::string& host) {
  int port = core_->bind_to_any_port(BindHost(host));
  if (port <= 0) return Lib::Fail("listen tcp " + host + ":0: failed");
  core_->RaiseBacklog();
  return port;
}

Lib::Status HttpServer::Serve() {
  if (core_->listen_after_bind()) return {};
  {
    std::lock_guard lock(connections_mutex_);
    if (closing_) return {};
  }
  return Lib::Fail(std::string("accept tcp: ") + std::strerror(errno));
}

void HttpServer::ServeInBackground(std::function<void(const Lib::Error&)> on_failure) {
  serving_ = std::thread([this, on_failure = std::move(on_failure)] {
    auto status = Serve();
    if (!status && on_failure) on_failure(status.error());
  });
}

Lib::Status HttpServer::Close() {
  {
    std::lock_guard lock(connections_mutex_);
    closing_ = true;
    for (int fd : connections_) ::shutdown(fd, SHUT_RDWR);
  }
  core_->CloseListener();
  return {};
}

bool HttpServer::Register(const Connection& c) {
  std::lock_guard lock(connections_mutex_);
  if (closing_ || connections_.size() >= options_.max_connections) return false;
  std::size_t& from_address = per_address_[c.address];
  if (from_address >= options_.max_connections_per_address) return false;
  ++from_address;
  connections_.insert(c.fd);
  return true;
}

void HttpServer::Drop(const Connection& c) {
  {
    std::lock_guard lock(connections_mutex_);
    connections_.erase(c.fd);
    if (auto found = per_address_.find(c.address); found != per_address_.end() && --found->second == 0)
      per_address_.erase(found);
  }
  ::close(c.fd);
}

void HttpServer::Dispatch(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader* reader) {
  std::size_t declared = 0;
  bool chunked = req.get_header_value("Transfer-Encoding").find("chunked") != std::string::npos;
  if (req.has_header("Content-Length"))
    declared = std::strtoull(req.get_header_value("Content-Length").c_str(), nullptr, 10);
  bool has_body = chunked || declared > 0;
  if (!has_body) reader = nullptr;  // httplib would otherwise wait for a body up to the peer's close
  auto end_connection = [&res] {
    res.set_header("Connection", "close");
    t_close_after_response = true;
  };

  std::string clean = Lib::CleanPath(req.path);
  if (clean != req.path) {
    std::string location = EscapePath(clean);
    if (auto q = req.target.find('?'); q != std::string::npos)
      location += Lib::PercentEncode(req.target.substr(q), Lib::UrlPart::PassedOnText);
    res.set_redirect(location, 301);
    if (has_body) end_connection();
    return;
  }
  if (declared > options_.max_body_bytes) {
    res.status = 413;
    res.set_content(BodyTooLargeText(options_.max_body_bytes), "text/plain; charset=utf-8");
    end_connection();
    return;
  }
  const Route* route = routes_->Match(clean);
  if (!route) {
    res.status = 404;
    res.set_content("404 page not found\n", "text/plain; charset=utf-8");
    if (has_body) end_connection();
    return;
  }
  // Only stored files are cut into ranges; the Request is httplib's own
  // mutable object, handed to handlers as const.
  if (!route->ranged) const_cast<httplib::Request&>(req).ranges.clear();

  RequestBody body(reader, options_.max_body_bytes, req.is_multipart_form_data());
  route->handler(req, res, body);
  if (body.TooLarge()) {
    res = httplib::Response();
    res.status = 413;
    res.set_content(BodyTooLargeText(options_.max_body_bytes), "text/plain; charset=utf-8");
  }
  // The connection loop drops the connection after these answers; the peer
  // must know not to send another request on it.
  if ((has_body && !body.Consumed()) || res.status == 400 || res.status == 413 || res.status == 414) end_connection();
}

}  // namespace Platform

#include "platform/http_server.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "lib/percent_encoding.h"
#include "platform/http_connection.h"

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

std::string BodyTooLargeText(std::size_t limit) {
  return "请求内容超过上限(" + std::to_string(limit) + "字节)";
}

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

// cpp-httplib's server with our own connection loop: it registers each
// socket so Close() can cut it, turns Nagle off and bounds keep-alive.
class HttpServer::Core : public httplib::Server {
 public:
  explicit Core(HttpServer& owner) : owner_(owner) {
    const auto& o = owner_.options_;
    new_task_queue = [this] {
      auto* pool = new ConnectionPool(owner_.options_.max_workers);
      pool_.store(pool);
      return pool;
    };
    set_socket_options(ReuseAddress);
    set_tcp_nodelay(true);
    auto seconds = [](std::chrono::milliseconds ms) { return static_cast<time_t>((ms.count() + 999) / 1000); };
    set_keep_alive_timeout(seconds(o.keep_alive_timeout));
    set_keep_alive_max_count(o.keep_alive_max_requests);
    set_read_timeout(o.read_timeout);
    set_write_timeout(o.write_timeout);
    // After a malformed request the stream cannot be trusted to be in step.
    set_logger([](const httplib::Request&, const httplib::Response& res) { t_last_status = res.status; });
    set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
      if (ExpectsBody(req.method)) return HandlerResponse::Unhandled;  // goes to the readers below
      owner_.Dispatch(req, res, nullptr);
      return HandlerResponse::Handled;
    });
    auto with_body = [this](const httplib::Request& req, httplib::Response& res,
                            const httplib::ContentReader& reader) { owner_.Dispatch(req, res, &reader); };
    Post(kAnyBodyPath, with_body);
    Put(kAnyBodyPath, with_body);
    Patch(kAnyBodyPath, with_body);
    Delete(kAnyBodyPath, with_body);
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
    if (!owner_.Register(sock)) {
      ::close(sock);
      return false;
    }
    int one = 1;
    ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    const auto& o = owner_.options_;
    SocketStream stream(sock, o.read_timeout, o.write_timeout);
    ConnectionPool* pool = pool_.load();
    auto crowded = [pool] { return pool != nullptr && pool->Crowded(); };
    bool ok = true;
    for (std::size_t served = 0; served < o.keep_alive_max_requests; ++served) {
      if (!stream.WaitForRequest(o.keep_alive_timeout, crowded)) break;
      bool last = served + 1 == o.keep_alive_max_requests || crowded();
      bool connection_closed = false;
      t_close_after_response = false;
      t_last_status = 0;
      ok = process_request(stream, last, connection_closed, nullptr);
      bool malformed = t_last_status == 400 || t_last_status == 413 || t_last_status == 414;
      if (!ok || connection_closed || last || t_close_after_response || malformed) break;
    }
    owner_.Unregister(sock);
    ::close(sock);
    return ok;
  }

  HttpServer& owner_;
  std::atomic<ConnectionPool*> pool_{nullptr};
};

HttpServer::HttpServer(std::shared_ptr<const RouteTable> routes, HttpServerOptions options)
    : routes_(std::move(routes)), options_(options), core_(std::make_unique<Core>(*this)) {}

HttpServer::~HttpServer() {
  Close();
  if (serving_.joinable()) serving_.join();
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

bool HttpServer::Register(int fd) {
  std::lock_guard lock(connections_mutex_);
  if (closing_) return false;
  connections_.insert(fd);
  return true;
}

void HttpServer::Unregister(int fd) {
  std::lock_guard lock(connections_mutex_);
  connections_.erase(fd);
}

void HttpServer::Dispatch(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader* reader) {
  std::size_t declared = 0;
  bool chunked = req.get_header_value("Transfer-Encoding").find("chunked") != std::string::npos;
  if (req.has_header("Content-Length")) declared = std::strtoull(req.get_header_value("Content-Length").c_str(), nullptr, 10);
  bool has_body = chunked || declared > 0;
  if (!has_body) reader = nullptr;  // httplib would otherwise wait for a body up to the peer's close
  auto end_connection = [&res] {
    res.set_header("Connection", "close");
    t_close_after_response = true;
  };

  std::string clean = CleanPath(req.path);
  if (clean != req.path) {
    std::string location = EscapePath(clean);
    if (auto q = req.target.find('?'); q != std::string::npos) location += Lib::PercentEncode(req.target.substr(q), Lib::UrlPart::PassedOnText);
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
  if (has_body && !body.Consumed()) end_connection();
}

}  // namespace Platform

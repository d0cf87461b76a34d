/*
 * Serves browser mode over HTTP. The constructor picks the token, forwards the runtime's events to
 * Broadcast and builds the routes; Bind picks a loopback port and gives the bridge host its asset
 * origin; Run starts app start-up on its own thread and blocks serving. Each route passes Guarded,
 * then reaches the bridge host, the catalogue, the event stream or the asset loader. Event streams
 * share a client map under clients_mutex, each with a queue that Broadcast fills and its stream
 * drains. A confirmed Quit sets stop_after_reply, so Stop runs once that reply is sent.
 */
#include "browser/browser_server.h"

#include <openssl/crypto.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "app/bridge_host.h"
#include "app/bridge_messages.h"
#include "app/operation_catalogue.h"
#include "lib/random_text.h"
#include "platform/http_server.h"

namespace browser {

namespace {

constexpr const char* kTokenHeader = "X-Dalvero-Token";
constexpr const char* kTokenCookie = "dalvero_token";
constexpr auto kKeepAliveInterval = std::chrono::seconds(15);
constexpr const char* kJson = "application/json";

// The sizes are compared first, then CRYPTO_memcmp compares the bytes in a time that does not
// depend on where they differ.
bool SameSecret(const std::string& a, const std::string& b) {
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

// Splits the Cookie header on ';', strips leading spaces from each part and returns the value of
// the first part named name; an absent cookie gives an empty text, which Authorised treats as no
// cookie.
std::string CookieValue(const httplib::Request& req, const std::string& name) {
  const std::string header = req.get_header_value("Cookie");
  std::size_t pos = 0;
  while (pos < header.size()) {
    std::size_t end = header.find(';', pos);
    if (end == std::string::npos) end = header.size();
    std::string part = header.substr(pos, end - pos);
    auto first = part.find_first_not_of(' ');
    if (first != std::string::npos) part = part.substr(first);
    if (part.starts_with(name + "=")) return part.substr(name.size() + 1);
    pos = end + 1;
  }
  return {};
}

void Refuse(httplib::Response& res, const char* text) {
  res.status = 403;
  res.set_content(text, "text/plain");
}

// A fixed-length provider is sent as it is: the library would otherwise
// compress every text answer per request, seconds for the large chunks.
// `sent` runs once the body is out (or the peer has gone).
void SendAsIs(httplib::Response& res, std::string body, const std::string& content_type,
              httplib::ContentProviderResourceReleaser sent = nullptr) {
  // The body is shared so the provider, which the library calls after this function returns, keeps
  // it alive until the response is done.
  auto shared = std::make_shared<std::string>(std::move(body));
  res.set_content_provider(
      shared->size(), content_type,
      [shared](size_t offset, size_t length, httplib::DataSink& sink) {
        return sink.write(shared->data() + offset, length);
      },
      std::move(sent));
}

// One connected page: its pending events, written by the event stream.
struct EventClient {
  // Guards pending and greeted, which the stream's thread and Broadcast both touch.
  std::mutex mutex;
  // Notified when a frame is queued or the server stops.
  std::condition_variable wake;
  std::deque<std::string> pending;
  // False until the first chunk is written, which carries the client id instead of events.
  bool greeted = false;
};

}  // namespace

struct BrowserServer::Impl {
  // Members initialise in declaration order, so options and app exist before runtime and host use
  // them; the runtime gets dialog answers only when a file was given, and the asset origin has no
  // HTTP address until Bind.
  explicit Impl(app::BrowserServerOptions opts)
      : options(std::move(opts)),
        runtime(options.dialog_answers_path.empty() ? nullptr
                                                    : std::make_unique<DialogAnswers>(options.dialog_answers_path)),
        host(app, runtime, app::AssetOrigin{"dalvero://app", ""}) {}

  app::BrowserServerOptions options;
  app::App app;
  BrowserShellRuntime runtime;
  app::BridgeHost host;
  // Zero until Bind; HostAllowed and the asset URLs compare against or embed it.
  int port = 0;
  std::string token;
  std::thread startup_thread;
  // Makes every event stream leave its wait and end.
  std::atomic<bool> stopping{false};
  // Set by a confirmed Quit: the server stops once its answer is out.
  std::atomic<bool> stop_after_reply{false};

  std::mutex clients_mutex;
  // Open event streams by id; ids come from next_client and are not reused within a run.
  std::map<int, std::shared_ptr<EventClient>> clients;
  int next_client = 1;
  int sink_id = 0;

  // Last: it goes first, while the handlers' state is still there.
  std::unique_ptr<Platform::HttpServer> server;

  // A Host with a port must name this server's port, e.g. "localhost:8080" passes only when port
  // is 8080; a header containing ']' is left whole and so never equals either allowed name.
  bool HostAllowed(const httplib::Request& req) const {
    std::string host_header = req.get_header_value("Host");
    auto colon = host_header.rfind(':');
    if (colon != std::string::npos && host_header.find(']') == std::string::npos) {
      if (host_header.substr(colon + 1) != std::to_string(port)) return false;
      host_header = host_header.substr(0, colon);
    }
    return host_header == "127.0.0.1" || host_header == "localhost";
  }

  // Header, cookie, or the ?token= of a first page load (which sets the cookie).
  bool Authorised(const httplib::Request& req, httplib::Response& res) const {
    // A header, when present, decides alone, and so does a present cookie before the query; a
    // wrong header fails even if the cookie is right.
    if (req.has_header(kTokenHeader)) return SameSecret(req.get_header_value(kTokenHeader), token);
    std::string cookie = CookieValue(req, kTokenCookie);
    if (!cookie.empty()) return SameSecret(cookie, token);
    if (req.has_param("token") && SameSecret(req.get_param_value("token"), token)) {
      // A correct query token sets the cookie so the page's later requests, which do not carry the
      // query, pass.
      res.set_header("Set-Cookie", std::string(kTokenCookie) + "=" + token + "; Path=/; HttpOnly; SameSite=Strict");
      return true;
    }
    return false;
  }

  // Every route checks the Host header and the token before it runs.
  Platform::RouteHandler Guarded(Platform::RouteHandler handler) {
    return [this, handler = std::move(handler)](const httplib::Request& req, httplib::Response& res,
                                                Platform::RequestBody& body) {
      // The Host header is checked before the token, and a failure in either answers 403 without
      // running the handler.
      if (!HostAllowed(req)) return Refuse(res, "forbidden host");
      if (!Authorised(req, res)) return Refuse(res, "missing or wrong token");
      handler(req, res, body);
    };
  }

  // The frame is formatted once and queued for every client except the one whose EventClient is
  // origin, so a page's own emit, mapped through ClientById, is not echoed back to it.
  void Broadcast(const std::string& name, const nlohmann::json& values, const void* origin) {
    std::string frame = app::EventStreamFrame(name, values);
    std::lock_guard lock(clients_mutex);
    for (auto& [id, client] : clients) {
      if (client.get() == origin) continue;
      {
        std::lock_guard client_lock(client->mutex);
        client->pending.push_back(frame);
      }
      client->wake.notify_one();
    }
  }

  // The client is registered before the stream starts, so anything broadcast from now on is queued
  // for it.
  void ServeEvents(httplib::Response& res) {
    auto client = std::make_shared<EventClient>();
    int id;
    {
      std::lock_guard lock(clients_mutex);
      id = next_client++;
      clients.emplace(id, client);
    }
    res.set_header("Cache-Control", "no-cache");
    res.set_chunked_content_provider(
        "text/event-stream",
        [this, client, id](std::size_t, httplib::DataSink& sink) {
          std::string out;
          {
            std::unique_lock lock(client->mutex);
            if (!client->greeted) {
              client->greeted = true;
              // Tells the page its client id, so its own emits are not echoed back.
              out = app::EventStreamFrame("__bridge_client", nlohmann::json::array({id}));
            } else {
              // Waits at most 15 seconds; when nothing is queued a comment line goes out as
              // keep-alive, so a gone peer shows up as a failed write.
              client->wake.wait_for(lock, kKeepAliveInterval,
                                    [&] { return !client->pending.empty() || stopping.load(); });
              // Returning false ends the chunked response.
              if (stopping) return false;
              if (client->pending.empty()) out = ": keep-alive\n\n";
              while (!client->pending.empty()) {
                out += client->pending.front();
                client->pending.pop_front();
              }
            }
          }
          return sink.write(out.data(), out.size());
        },
        [this, id](bool) {
          std::lock_guard lock(clients_mutex);
          clients.erase(id);
        });
  }

  // Maps the client id sent with an emit to the pointer Broadcast compares with origin; an unknown
  // id gives null, which matches no client.
  const void* ClientById(int id) {
    std::lock_guard lock(clients_mutex);
    auto it = clients.find(id);
    return it == clients.end() ? nullptr : it->second.get();
  }

  void ServeBridge(std::string_view kind, const httplib::Request& req, httplib::Response& res,
                   Platform::RequestBody& body) {
    // A request without a body becomes an empty text, and a failed read leaves the answer to the
    // server.
    auto text = body.Present() ? body.ReadAll(body.Limit()) : Lib::Result<std::string>();
    if (!text) return;  // too large (answered by the server) or the peer went away
    auto reply = host.AnswerHttpMessage(kind, *text, [this](int client) { return ClientById(client); });
    res.status = reply.status;
    // exchange clears the flag, so only the reply that set it stops the server, and only after its
    // body is out.
    if (!stop_after_reply.exchange(false)) return res.set_content(reply.body, kJson);
    SendAsIs(res, std::move(reply.body), kJson, [this](bool) { Stop(); });
  }

  // Rebuilds the request for the bridge host with an absolute loopback URL, the raw query, every
  // header and any body; the host's Content-Type becomes the content type instead of a plain
  // header.
  void ServeAsset(const httplib::Request& req, httplib::Response& res, Platform::RequestBody& body) {
    app::AssetRequest request;
    request.method = req.method;
    request.url = "http://127.0.0.1:" + std::to_string(port) + req.target;
    request.path = req.path;
    auto q = req.target.find('?');
    if (q != std::string::npos) request.raw_query = req.target.substr(q + 1);
    for (const auto& [k, v] : req.headers) request.headers.emplace(k, v);
    if (body.Present()) {
      auto text = body.ReadAll(body.Limit());
      if (!text) return;
      request.body = std::move(*text);
    }
    app::AssetResponse response = host.ServeAsset(request);
    res.status = response.status;
    std::string content_type;
    for (const auto& [k, v] : response.headers) {
      if (k == "Content-Type")
        content_type = v;
      else
        res.set_header(k, v);
    }
    // An empty body is set directly; any other goes through SendAsIs.
    if (response.body.empty()) return res.set_content("", content_type);
    SendAsIs(res, std::move(response.body), content_type);
  }

  std::shared_ptr<Platform::RouteTable> Routes() {
    auto routes = std::make_shared<Platform::RouteTable>();
    auto asset = [this](const httplib::Request& req, httplib::Response& res, Platform::RequestBody& body) {
      ServeAsset(req, res, body);
    };
    // A bridge path asked with another method is an asset request, as any other path.
    auto only = [asset](const char* method, Platform::RouteHandler handler) -> Platform::RouteHandler {
      return [=](const httplib::Request& req, httplib::Response& res, Platform::RequestBody& body) {
        (req.method == method ? handler : asset)(req, res, body);
      };
    };
    // Each kind is a string literal, so the captured pointer outlives the routes.
    for (const char* kind : {"call", "emit", "runtime"}) {
      routes->Handle(std::string("/bridge/") + kind,
                     Guarded(only("POST", [this, kind](const auto& req, auto& res, auto& body) {
                       ServeBridge(kind, req, res, body);
                     })));
    }
    routes->Handle("/bridge/catalogue", Guarded(only("GET", [](const auto&, auto& res, auto&) {
                     res.set_content(app::HttpJsonText(app::OperationCatalogue::Instance().Describe()), kJson);
                   })));
    routes->Handle("/bridge/events", Guarded(only("GET", [this](const auto&, auto& res, auto&) { ServeEvents(res); })));
    // Every other path goes, once guarded, to the asset loader.
    routes->Handle("/", Guarded(asset));
    return routes;
  }

  // stopping is set before the streams are woken so their wait predicate sees it and they end; the
  // server is closed last.
  void Stop() {
    stopping = true;
    {
      std::lock_guard lock(clients_mutex);
      for (auto& [id, client] : clients) client->wake.notify_all();
    }
    (void)server->Close();
  }
};

BrowserServer::BrowserServer(app::BrowserServerOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {
  // An empty option token means a fresh random 32-character one.
  impl_->token = impl_->options.token.empty() ? Lib::GenerateRandomStringN(32) : impl_->options.token;
  // Only a page's Quit closes browser mode: the run ends after its answer.
  impl_->runtime.SetCloseHandler([this] { impl_->stop_after_reply = true; });
  // Every event emitted on the runtime's bus is queued for the page streams.
  impl_->sink_id =
      impl_->runtime.Events().AddSink([this](const std::string& name, const nlohmann::json& values,
                                             const void* origin) { impl_->Broadcast(name, values, origin); });
  // The server is built last, after the token and the event sink exist.
  impl_->server = std::make_unique<Platform::HttpServer>(impl_->Routes());
}

BrowserServer::~BrowserServer() {
  // Stops serving first, then waits for start-up so its thread never outlives the app it uses.
  Stop();
  if (impl_->startup_thread.joinable()) impl_->startup_thread.join();
}

Lib::Status BrowserServer::Bind() {
  if (impl_->options.port > 0) {
    // A given port fails when it cannot be bound; port zero or below lets the server choose any
    // free one.
    if (auto bound = impl_->server->Listen("127.0.0.1", impl_->options.port); !bound) return bound;
    impl_->port = impl_->options.port;
  } else {
    auto port = impl_->server->ListenAnyPort("127.0.0.1");
    if (!port) return std::unexpected(port.error());
    impl_->port = *port;
  }
  // The port is known only now, so the asset origin's HTTP address is set here.
  impl_->host.SetAssetOrigin(app::AssetOrigin{"dalvero://app", "http://127.0.0.1:" + std::to_string(impl_->port)});
  return {};
}

int BrowserServer::Port() const { return impl_->port; }
const std::string& BrowserServer::Token() const { return impl_->token; }
std::string BrowserServer::Url() const {
  return "http://127.0.0.1:" + std::to_string(impl_->port) + "/?token=" + impl_->token;
}

void BrowserServer::Run() {
  // Start-up runs beside Serve, so requests are answered while the app is still starting.
  impl_->startup_thread = std::thread([this] { impl_->app.startup(&impl_->runtime); });
  if (auto served = impl_->server->Serve(); !served)
    std::fprintf(stderr, "browser mode: %s\n", served.error().text.c_str());
}

void BrowserServer::Stop() { impl_->Stop(); }

app::App& BrowserServer::Application() { return impl_->app; }
BrowserShellRuntime& BrowserServer::Runtime() { return impl_->runtime; }

}  // namespace browser

#include "app/browser_server.h"

#include <openssl/crypto.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include <httplib.h>

#include "app/asset_server.h"
#include "app/file_loader.h"
#include "app/operation_catalogue.h"
#include "lib/random_text.h"
#include "platform/event_bus.h"

namespace app {

namespace {

constexpr const char* kTokenHeader = "X-Dalvero-Token";
constexpr const char* kTokenCookie = "dalvero_token";
constexpr auto kKeepAliveInterval = std::chrono::seconds(15);

// Uses CRYPTO_memcmp, whose running time does not depend on where the texts differ; texts of
// different length are refused before any byte is compared.
bool SameSecret(const std::string& a, const std::string& b) {
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

// Splits the header at ';', drops each part's leading spaces and returns what follows the first
// part starting with name=, so "a=1; dalvero_token=xyz" gives "xyz". No match gives empty, which
// Authorised treats as no cookie.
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

void SendJson(httplib::Response& res, int status, const nlohmann::json& body) {
  res.status = status;
  // Texts from files and peers may hold invalid UTF-8: replaced, not thrown.
  res.set_content(body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), "application/json");
}

// One connected page: its pending events, written by the event stream.
struct EventClient {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::string> pending;
  bool greeted = false;
};

std::string EventFrame(const std::string& name, const nlohmann::json& values) {
  nlohmann::json event = {{"name", name}, {"data", values}};
  return "data: " + Platform::EventJsonText(event) + "\n\n";
}

}  // namespace

struct BrowserServer::Impl {
  // Members are initialised in declaration order, so options is set before runtime reads its
  // answers path, and loader exists before assets is made from it. The loader's second origin
  // stays empty until Bind knows the port.
  explicit Impl(BrowserServerOptions opts)
      : options(std::move(opts)),
        runtime(options.dialog_answers_path.empty() ? nullptr
                                                    : std::make_unique<DialogAnswers>(options.dialog_answers_path)),
        loader(app, AssetOrigin{"dalvero://app", ""}),
        assets(MakeAssetServer(loader)) {}

  BrowserServerOptions options;
  App app;
  BrowserShellRuntime runtime;
  FileLoader loader;
  AssetHandler assets;
  httplib::Server server;
  int port = 0;
  std::string token;
  std::thread startup_thread;
  std::atomic<bool> stopping{false};

  std::mutex clients_mutex;
  std::map<int, std::shared_ptr<EventClient>> clients;
  int next_client = 1;
  int sink_id = 0;

  bool HostAllowed(const httplib::Request& req) const {
    std::string host = req.get_header_value("Host");
    auto colon = host.rfind(':');
    if (colon != std::string::npos && host.find(']') == std::string::npos) {
      if (host.substr(colon + 1) != std::to_string(port)) return false;
      host = host.substr(0, colon);
    }
    return host == "127.0.0.1" || host == "localhost";
  }

  // Header, cookie, or the ?token= of a first page load (which sets the cookie).
  bool Authorised(const httplib::Request& req, httplib::Response& res) const {
    // The first credential present decides alone: a wrong header is refused even with a right
    // cookie, and a nonempty wrong cookie is not rescued by ?token=, which is only tried when
    // neither is present.
    if (req.has_header(kTokenHeader)) return SameSecret(req.get_header_value(kTokenHeader), token);
    std::string cookie = CookieValue(req, kTokenCookie);
    if (!cookie.empty()) return SameSecret(cookie, token);
    if (req.has_param("token") && SameSecret(req.get_param_value("token"), token)) {
      res.set_header("Set-Cookie", std::string(kTokenCookie) + "=" + token + "; Path=/; HttpOnly; SameSite=Strict");
      return true;
    }
    return false;
  }

  void Broadcast(const std::string& name, const nlohmann::json& values, const void* origin) {
    // The frame is built once, outside the locks. Clients are compared by address with origin, so
    // the emitting page does not get its own event back, and a null origin reaches every client.
    // Locks are taken clients_mutex first, then the client's.
    std::string frame = EventFrame(name, values);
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

  void ServeEvents(httplib::Response& res) {
    // The client is registered before streaming, so Broadcast can queue for it at once; the shared
    // pointer captured by the provider keeps it alive after the done callback erases its entry.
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
              out = EventFrame("__bridge_client", nlohmann::json::array({id}));
            } else {
              // Waits up to 15 seconds for a frame or Stop. Returning false ends the stream. An
              // idle wait sends an SSE comment line, which the page ignores; otherwise all pending
              // frames go out in one write, oldest first.
              client->wake.wait_for(lock, kKeepAliveInterval,
                                    [&] { return !client->pending.empty() || stopping.load(); });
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

  // The pointer only identifies the client to Broadcast; an unknown or closed id gives null, and
  // the event then reaches every page.
  const void* ClientById(int id) {
    std::lock_guard lock(clients_mutex);
    auto it = clients.find(id);
    return it == clients.end() ? nullptr : it->second.get();
  }

  void HandleCall(const httplib::Request& req, httplib::Response& res) {
    auto body = nlohmann::json::parse(req.body, nullptr, false);
    if (body.is_discarded() || !body.is_object() || !body.contains("name") || !body["name"].is_string())
      return SendJson(res, 400, {{"error", "a call is {\"name\": text, \"args\": [...]}"}});
    nlohmann::json args = body.contains("args") ? body["args"] : nlohmann::json::array();
    auto result = OperationCatalogue::Instance().Call(app, body["name"].get<std::string>(), args);
    if (!result) return SendJson(res, 400, {{"error", result.error().text}});
    SendJson(res, 200, {{"result", *result}});
  }

  void HandleEmit(const httplib::Request& req, httplib::Response& res) {
    auto body = nlohmann::json::parse(req.body, nullptr, false);
    if (body.is_discarded() || !body.is_object() || !body.contains("name") || !body["name"].is_string())
      return SendJson(res, 400, {{"error", "an event is {\"name\": text, \"data\": [...]}"}});
    std::vector<nlohmann::json> values;
    if (body.contains("data")) {
      if (!body["data"].is_array()) return SendJson(res, 400, {{"error", "event data must be a list"}});
      values.assign(body["data"].begin(), body["data"].end());
    }
    const void* origin = nullptr;
    if (body.contains("client") && body["client"].is_number_integer()) origin = ClientById(body["client"].get<int>());
    const std::string name = body["name"].get<std::string>();
    // An exception from the bus or one of its sinks becomes a 400 naming the event instead of
    // leaving the handler.
    try {
      runtime.Events().Emit(name, std::move(values), origin);
    } catch (const std::exception& e) {
      return SendJson(res, 400, {{"error", name + ": " + e.what()}});
    }
    SendJson(res, 200, {{"result", nullptr}});
  }

  void HandleRuntime(const httplib::Request& req, httplib::Response& res) {
    auto body = nlohmann::json::parse(req.body, nullptr, false);
    if (body.is_discarded() || !body.is_object() || !body.contains("name") || !body["name"].is_string())
      return SendJson(res, 400, {{"error", "a runtime call is {\"name\": text, \"args\": [...]}"}});
    const std::string name = body["name"].get<std::string>();
    if (name == "Quit") {
      // Waits for start-up on the other thread before the before-close hook runs. The hook returns
      // true to keep the app open, so the page is answered true exactly when the app will stop.
      app.WaitUntilStarted();
      bool keep_open = app.beforeClose(&runtime);
      SendJson(res, 200, {{"result", !keep_open}});
      // The answer is set first, and Stop runs on a detached thread rather than inside this
      // handler, which is itself a task of the server's pool.
      if (!keep_open) std::thread([this] { Stop(); }).detach();
      return;
    }
    if (name == "WindowFullscreen" || name == "WindowUnfullscreen" || name == "ClipboardSetText")
      return SendJson(res, 400, {{"error", name + " is done by the page in browser mode"}});
    SendJson(res, 400, {{"error", "no runtime function named " + name}});
  }

  void HandleAsset(const httplib::Request& req, httplib::Response& res) {
    AssetRequest request;
    request.method = req.method;
    request.url = "http://127.0.0.1:" + std::to_string(port) + req.target;
    request.path = req.path;
    auto q = req.target.find('?');
    if (q != std::string::npos) request.raw_query = req.target.substr(q + 1);
    for (const auto& [k, v] : req.headers) request.headers.emplace(k, v);
    request.body = req.body;
    AssetResponse response;
    assets(response, request);
    res.status = response.status;
    std::string content_type;
    for (const auto& [k, v] : response.headers) {
      if (k == "Content-Type")
        content_type = v;
      else
        res.set_header(k, v);
    }
    if (response.body.empty()) return res.set_content("", content_type);
    // A fixed-length provider is sent as it is: the library would otherwise
    // compress every text answer per request, seconds for the large chunks.
    auto body = std::make_shared<std::string>(std::move(response.body));
    res.set_content_provider(body->size(), content_type, [body](size_t offset, size_t length, httplib::DataSink& sink) {
      return sink.write(body->data() + offset, length);
    });
  }

  void Routes() {
    server.new_task_queue = [] { return new httplib::ThreadPool(32); };
    server.set_tcp_nodelay(true);
    server.set_payload_max_length(512ull << 20);
    // Runs before any route, for assets too; Host is checked before the token, and Handled ends
    // the request with its 403.
    server.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
      if (!HostAllowed(req)) {
        res.status = 403;
        res.set_content("forbidden host", "text/plain");
        return httplib::Server::HandlerResponse::Handled;
      }
      if (!Authorised(req, res)) {
        res.status = 403;
        res.set_content("missing or wrong token", "text/plain");
        return httplib::Server::HandlerResponse::Handled;
      }
      return httplib::Server::HandlerResponse::Unhandled;
    });
    // The bridge routes are registered ahead of the ".*" patterns so they match first; every other
    // path and method goes to HandleAsset.
    server.Post("/bridge/call", [this](const auto& req, auto& res) { HandleCall(req, res); });
    server.Post("/bridge/emit", [this](const auto& req, auto& res) { HandleEmit(req, res); });
    server.Post("/bridge/runtime", [this](const auto& req, auto& res) { HandleRuntime(req, res); });
    server.Get("/bridge/catalogue", [](const auto&, auto& res) {
      SendJson(res, 200, OperationCatalogue::Instance().Describe());
    });
    server.Get("/bridge/events", [this](const auto&, auto& res) { ServeEvents(res); });
    auto asset = [this](const httplib::Request& req, httplib::Response& res) { HandleAsset(req, res); };
    server.Get(".*", asset);
    server.Post(".*", asset);
    server.Put(".*", asset);
    server.Patch(".*", asset);
    server.Delete(".*", asset);
    server.Options(".*", asset);
  }

  void Stop() {
    // stopping is set before the notify so each waiting provider's predicate sees it and ends its
    // stream; server.stop then makes the listen in Run return.
    stopping = true;
    {
      std::lock_guard lock(clients_mutex);
      for (auto& [id, client] : clients) client->wake.notify_all();
    }
    server.stop();
  }
};

BrowserServer::BrowserServer(BrowserServerOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {
  impl_->token = impl_->options.token.empty() ? Lib::GenerateRandomStringN(32) : impl_->options.token;
  // The before-close hook is asked first, and the server stops only when it does not ask to stay
  // open.
  impl_->runtime.SetQuitHandler([this] {
    if (!impl_->app.beforeClose(&impl_->runtime)) Stop();
  });
  impl_->sink_id = impl_->runtime.Events().AddSink(
      [this](const std::string& name, const nlohmann::json& values, const void* origin) {
        impl_->Broadcast(name, values, origin);
      });
  impl_->Routes();
}

BrowserServer::~BrowserServer() {
  // Stop comes before the join so a blocked listen returns, and the start-up thread is joined
  // before Impl and its App are destroyed.
  Stop();
  if (impl_->startup_thread.joinable()) impl_->startup_thread.join();
}

Lib::Status BrowserServer::Bind() {
  if (impl_->options.port > 0) {
    if (!impl_->server.bind_to_port("127.0.0.1", impl_->options.port))
      return Lib::Fail("cannot listen on 127.0.0.1:" + std::to_string(impl_->options.port));
    impl_->port = impl_->options.port;
  } else {
    int port = impl_->server.bind_to_any_port("127.0.0.1");
    if (port < 0) return Lib::Fail("cannot listen on 127.0.0.1");
    impl_->port = port;
  }
  impl_->loader.SetOrigin(AssetOrigin{"dalvero://app", "http://127.0.0.1:" + std::to_string(impl_->port)});
  return {};
}

int BrowserServer::Port() const { return impl_->port; }
const std::string& BrowserServer::Token() const { return impl_->token; }
std::string BrowserServer::Url() const {
  return "http://127.0.0.1:" + std::to_string(impl_->port) + "/?token=" + impl_->token;
}

void BrowserServer::Run() {
  // Start-up runs beside the server, so requests are served meanwhile and Quit waits for it
  // through WaitUntilStarted. listen_after_bind blocks until Stop and relies on a successful Bind.
  impl_->startup_thread = std::thread([this] { impl_->app.startup(&impl_->runtime); });
  impl_->server.listen_after_bind();
}

void BrowserServer::Stop() { impl_->Stop(); }

App& BrowserServer::Application() { return impl_->app; }
BrowserShellRuntime& BrowserServer::Runtime() { return impl_->runtime; }

}  // namespace app

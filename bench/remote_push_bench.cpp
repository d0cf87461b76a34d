// "/ai" pushes of 10 rows into one sheet table of the display store, beside
// a bare handler on the same server (reads the body, answers "ok"), at 1, 8
// and 64 keep-alive connections on 127.0.0.1. items_per_second is requests
// per second summed over the connections; "failed" counts requests without
// an answer (time-outs, dropped connections).
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <atomic>
#include <memory>
#include <string>

#include "../tests/fake_shell_runtime.h"
#include "app/app.h"
#include "app/remote_routes.h"
#include "lib/sql_text.h"
#include "platform/carried_files.h"
#include "platform/http_server.h"

namespace {

constexpr const char* kSheet = "e5555555-5555-4555-8555-555555555555";
constexpr int kRowsPerPush = 10;

struct Bench {
  testing_support::FakeShellRuntime runtime;
  app::App app;
  std::unique_ptr<Platform::HttpServer> server;
  int port = 0;
  std::string token;

  Bench() {
    app.startup(&runtime);
    if (auto error = app.StartupError()) std::abort();
    std::string create = Lib::GenerateCreateTableSQL(kSheet, {"Id", "N"}, {"TEXT", "REAL"}) +
                         ";INSERT INTO VOLUME VALUES ('e1111111-1111-4111-8111-111111111111', 'book', '" + kSheet +
                         "', 'S1')";
    if (sqlite3_exec(app.displaysql()->db, create.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
    auto routes = app::BuildRemoteRoutes(app, std::string(*Platform::FindCarriedFile(app::kLoginTemplate)));
    routes->Handle("/bare", [](const httplib::Request&, httplib::Response& res, Platform::RequestBody& body) {
      body.ReadMultipart([](const httplib::MultipartFormData&) { return true; },
                         [](const char*, std::size_t) { return true; });
      app::Answer(res, "ok");
    });
    server = std::make_unique<Platform::HttpServer>(routes);
    port = *server->ListenAnyPort("127.0.0.1");
    server->ServeInBackground({});
    token = app.RequestGetRemoteToken();
  }
};

Bench& Shared() {
  static Bench bench;
  return bench;
}

void Push(benchmark::State& state, const char* path) {
  Bench& b = Shared();
  httplib::Client client("127.0.0.1", b.port);
  client.set_keep_alive(true);
  client.set_tcp_nodelay(true);
  client.set_read_timeout(10, 0);
  long n = 0;
  long failed = 0;
  for (auto _ : state) {
    nlohmann::json rows = nlohmann::json::array();
    for (int r = 0; r < kRowsPerPush; ++r)
      rows.push_back({std::to_string(state.thread_index()) + "-" + std::to_string(n) + "-" + std::to_string(r), r});
    ++n;
    auto res = client.Post(path, {{"token", b.token}}, {{"key", kSheet, "", ""}, {"data", rows.dump(), "", ""}});
    if (!res || res->status != 200 || res->body != "ok") {
      ++failed;
    }
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["failed"] = benchmark::Counter(static_cast<double>(failed));  // summed over connections
}

void BM_BareHandler(benchmark::State& state) { Push(state, "/bare"); }
void BM_AiPush(benchmark::State& state) { Push(state, "/ai"); }

// Attribution, single connection: the same rows through the store call alone
// (no HTTP), and "/ai" with a component key (guard, form, event; no store).
void BM_StorePushOnly(benchmark::State& state) {
  Bench& b = Shared();
  long n = 0;
  for (auto _ : state) {
    nlohmann::json rows = nlohmann::json::array();
    for (int r = 0; r < kRowsPerPush; ++r) rows.push_back({"s-" + std::to_string(n) + "-" + std::to_string(r), r});
    ++n;
    if (!b.app.displaysql()->RemotePostUpdateDB(kSheet, false, rows.dump())) state.SkipWithError("push failed");
  }
  state.SetItemsProcessed(state.iterations());
}
void BM_AiComponentPush(benchmark::State& state) {
  Bench& b = Shared();
  httplib::Client client("127.0.0.1", b.port);
  client.set_keep_alive(true);
  client.set_tcp_nodelay(true);
  std::string data = R"([["x", 1], ["y", 2]])";
  for (auto _ : state) {
    auto res = client.Post("/ai", {{"token", b.token}},
                           {{"key", "abcdefghijklmnopqrstu", "", ""}, {"data", data, "", ""}});
    if (!res || res->body != "ok") state.SkipWithError("push failed");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StorePushOnly)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_AiComponentPush)->MinTime(1.0)->UseRealTime();

// Interleaved so both see the same machine load at each connection count.
BENCHMARK(BM_BareHandler)->Threads(1)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_AiPush)->Threads(1)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_BareHandler)->Threads(8)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_AiPush)->Threads(8)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_BareHandler)->Threads(64)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_AiPush)->Threads(64)->MinTime(2.0)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

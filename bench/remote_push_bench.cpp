// "/ai" pushes of 10 rows into one sheet table of the display store, beside
// a bare handler on the same server (reads the body, answers "ok"), at 1, 8
// and 64 keep-alive connections on 127.0.0.1.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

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
    if (sqlite3_exec(app.displaysql()->Lock(), create.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
    auto routes = app::BuildRemoteRoutes(app, std::string(*Platform::FindCarriedFile(app::kLoginTemplate)));
    routes->Handle("/bare", [](const httplib::Request&, httplib::Response& res, Platform::RequestBody& body) {
      body.ReadMultipart([](const httplib::MultipartFormData&) { return true; },
                         [](const char*, std::size_t) { return true; });
      app::Answer(res, "ok");
    });
    server = std::make_unique<Platform::HttpServer>(routes);
    port = *server->ListenAnyPort("127.0.0.1");
    server->ServeInBackground({});
    token = app.RequestGetRemoteToken().value();
  }
};

Bench& Shared() {
  static Bench bench;
  return bench;
}

// The next push body of one connection: 10 rows with texts of its own.
std::vector<std::pair<std::string, std::string>> NextPush(int connection, long n) {
  nlohmann::json rows = nlohmann::json::array();
  for (int r = 0; r < kRowsPerPush; ++r)
    rows.push_back({std::to_string(connection) + "-" + std::to_string(n) + "-" + std::to_string(r), r});
  return {{"key", kSheet}, {"data", rows.dump()}};
}

// CPU seconds of the whole process so far: clients and server alike.
double ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

std::unique_ptr<httplib::Client> Connect(int port) {
  auto client = std::make_unique<httplib::Client>("127.0.0.1", port);
  client->set_keep_alive(true);
  client->set_tcp_nodelay(true);
  client->set_read_timeout(10, 0);
  return client;
}

// Phases of bare and "/ai" requests take turns at the same connection
// count, every connection busy in each phase, so that a slow moment of the
// machine (other programs, frequency changes) falls on both alike. Reports
// both rates, their ratio, the CPU time per request of the whole process
// (clients included) in each phase, and the requests that got no answer ("failed":
// time-outs, dropped connections).
void BM_AiPushVsBare(benchmark::State& state) {
  Bench& b = Shared();
  const int connections = static_cast<int>(state.range(0));
  const long per_phase = std::max<long>(50, 4000 / connections);
  std::vector<std::unique_ptr<httplib::Client>> clients;
  for (int c = 0; c < connections; ++c) clients.push_back(Connect(b.port));
  std::atomic<long> failed = 0;
  long pushes = 0;
  double seconds[2] = {0, 0};
  double cpu[2] = {0, 0};
  for (auto _ : state) {
    for (int phase = 0; phase < 2; ++phase) {
      const char* path = phase == 0 ? "/bare" : "/ai";
      const auto start = std::chrono::steady_clock::now();
      const double cpu_start = ProcessCpuSeconds();
      std::vector<std::thread> threads;
      for (int c = 0; c < connections; ++c) {
        threads.emplace_back([&, c] {
          for (long i = 0; i < per_phase; ++i) {
            httplib::MultipartFormDataItems form;
            for (auto& [name, value] : NextPush(c, pushes + i)) form.push_back({name, value, "", ""});
            auto res = clients[c]->Post(path, {{"token", b.token}}, form);
            if (!res || res->status != 200 || res->body != "ok") ++failed;
          }
        });
      }
      for (auto& thread : threads) thread.join();
      seconds[phase] += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      cpu[phase] += ProcessCpuSeconds() - cpu_start;
    }
    pushes += per_phase;
  }
  const double requests = static_cast<double>(pushes) * connections;
  state.counters["bare_per_s"] = requests / seconds[0];
  state.counters["ai_per_s"] = requests / seconds[1];
  state.counters["ai_vs_bare"] = seconds[0] / seconds[1];
  state.counters["bare_cpu_us"] = cpu[0] / requests * 1e6;
  state.counters["ai_cpu_us"] = cpu[1] / requests * 1e6;
  state.counters["failed"] = static_cast<double>(failed);
}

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
    auto res =
        client.Post("/ai", {{"token", b.token}}, {{"key", "abcdefghijklmnopqrstu", "", ""}, {"data", data, "", ""}});
    if (!res || res->body != "ok") state.SkipWithError("push failed");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StorePushOnly)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_AiComponentPush)->MinTime(1.0)->UseRealTime();

BENCHMARK(BM_AiPushVsBare)->Arg(1)->Arg(8)->Arg(64)->Iterations(15)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// A started App with the remote routes served on an ephemeral port of
// 127.0.0.1, a client factory, a login helper and a recorder of the events
// the handlers send.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "app/app.h"
#include "app/remote_routes.h"
#include "fake_shell_runtime.h"
#include "platform/carried_files.h"
#include "platform/http_server.h"

namespace remote_test {

struct Event {
  std::string name;
  nlohmann::json values;
  bool operator==(const Event&) const = default;
};

class RemoteServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app_.startup(&runtime_);
    ASSERT_FALSE(app_.StartupError());
    runtime_.Events().AddSink([this](const std::string& name, const nlohmann::json& values, const void*) {
      std::lock_guard lock(events_mutex_);
      events_.push_back({name, values});
    });
    StartServer(Options());
  }

  virtual Platform::HttpServerOptions Options() { return {}; }

  void StartServer(const Platform::HttpServerOptions& options) {
    server_.reset();
    auto page = Platform::FindCarriedFile(app::kLoginTemplate);
    ASSERT_TRUE(page);
    server_ = std::make_unique<Platform::HttpServer>(app::BuildRemoteRoutes(app_, std::string(*page)), options);
    auto port = server_->ListenAnyPort("127.0.0.1");
    ASSERT_TRUE(port) << port.error().text;
    port_ = *port;
    server_->ServeInBackground({});
  }

  httplib::Client Client() {
    httplib::Client client("127.0.0.1", port_);
    client.set_tcp_nodelay(true);
    client.set_read_timeout(10, 0);
    return client;
  }

  // The "QOV" cookie value of a successful login.
  std::string LoginCookie() {
    auto client = Client();
    nlohmann::json body = {{"username", "qov"}, {"password", app_.RequestGetRemotePasswd().value()}};
    auto res = client.Post("/checklogin", body.dump(), "application/json");
    EXPECT_TRUE(res);
    if (!res) return {};
    EXPECT_EQ(res->status, 307);
    std::string set_cookie = res->get_header_value("Set-Cookie");
    auto start = set_cookie.find("QOV=");
    if (start == std::string::npos) return {};
    auto end = set_cookie.find(';', start);
    return set_cookie.substr(start + 4, end == std::string::npos ? std::string::npos : end - start - 4);
  }

  std::vector<Event> Events() {
    std::lock_guard lock(events_mutex_);
    return events_;
  }

  // Declared so that the server goes first and the event sink's storage last.
  testing_support::FakeShellRuntime runtime_;
  std::mutex events_mutex_;
  std::vector<Event> events_;
  app::App app_;
  std::unique_ptr<Platform::HttpServer> server_;
  int port_ = 0;
};

}  // namespace remote_test

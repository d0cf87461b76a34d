// Browser mode served in-process on 127.0.0.1 for tests that go through the
// real HTTP bridge: a private temporary folder, a dialog answers file, and
// helpers to call operations and fetch assets with the run's token.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "browser/browser_server.h"
#include "store_test_support.h"

namespace testing_support {

class BrowserServerFixture : public testing::Test {
 protected:
  static constexpr const char* kToken = "t0ken";

  void SetUp() override {
    answers_ = temp_.path() / "answers";
    std::ofstream(answers_).close();
    app::BrowserServerOptions options;
    options.token = kToken;
    options.dialog_answers_path = answers_.string();
    server_ = std::make_unique<browser::BrowserServer>(options);
    ASSERT_TRUE(server_->Bind());
    serving_ = std::thread([this] { server_->Run(); });
    server_->Application().WaitUntilStarted();
    ASSERT_FALSE(server_->Application().StartupError());
  }
  void TearDown() override {
    server_->Stop();
    serving_.join();
  }

  // Appends one line to the dialog answers file.
  void Answer(const std::string& line) { std::ofstream(answers_, std::ios::app) << line << "\n"; }

  httplib::Client Client() {
    httplib::Client cli("127.0.0.1", server_->Port());
    cli.set_read_timeout(60, 0);
    return cli;
  }
  httplib::Headers Auth() { return {{"X-Dalvero-Token", kToken}}; }

  // The raw answer of a bridge call.
  httplib::Result CallBridge(const nlohmann::json& body) {
    return Client().Post("/bridge/call", Auth(), body.dump(), "application/json");
  }
  // The result of a call the bridge accepts.
  nlohmann::json Call(const std::string& name, const nlohmann::json& args) {
    auto r = CallBridge({{"name", name}, {"args", args}});
    EXPECT_TRUE(r);
    if (!r) return nlohmann::json();
    EXPECT_EQ(r->status, 200) << r->body;
    return nlohmann::json::parse(r->body).value("result", nlohmann::json());
  }
  httplib::Result GetAsset(const std::string& path) { return Client().Get(path, Auth()); }

  store_test::ScopedTempDir temp_;
  std::filesystem::path answers_;
  std::unique_ptr<browser::BrowserServer> server_;
  std::thread serving_;
};

}  // namespace testing_support

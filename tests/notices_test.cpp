/*
 * Checks two things. First, the update-notice fetch: SetUpdateSettings points CheckUpdate at a
 * local TLS server, with that server's authority file or with an empty one. CheckUpdate must
 * return the body unchanged whether the status is 200 or 500, and must fail when nothing listens
 * or the certificate is not trusted. Second, the licence notices: after startup, ReadLicense is
 * called through the operation catalogue and compared byte for byte with the licence file in the
 * source tree.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/app.h"
#include "app/operation_catalogue.h"
#include "fake_shell_runtime.h"
#include "local_servers.h"

namespace {

class CheckUpdateTest : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps this directory apart from those of other test processes running at the
    // same time; TearDown removes it together with whatever was written into it.
    dir = std::filesystem::temp_directory_path() / ("update-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  std::filesystem::path dir;
  app::App app;
};

TEST_F(CheckUpdateTest, ReturnsTheNoticeAsItCameWhateverTheStatus) {
  testing_support::TlsTestServer service(dir);
  // Captured by reference, so setting it to 500 below changes what the already running route
  // answers.
  int status = 200;
  service.Routes().Get("/update", [&](const httplib::Request&, httplib::Response& res) {
    res.status = status;
    res.set_content(R"({"tags":"A B","A":"first","B":"second"})", "application/json");
  });
  // Any other path answers a different body, so a request sent to the wrong path would fail the
  // comparison.
  service.Routes().Get(".*",
                       [](const httplib::Request&, httplib::Response& res) { res.set_content("wrong", "text/plain"); });
  int port = service.Start();
  app.SetUpdateSettings({"127.0.0.1", port, service.CaFile()});
  EXPECT_EQ(app.CheckUpdate().value(), R"({"tags":"A B","A":"first","B":"second"})");
  status = 500;
  EXPECT_EQ(app.CheckUpdate().value(), R"({"tags":"A B","A":"first","B":"second"})");

  // The same service with a certificate the system does not trust.
  app.SetUpdateSettings({"127.0.0.1", port, ""});
  // An empty authority file leaves only the system's authorities, which do not vouch for this
  // server's certificate, so the check fails.
  EXPECT_FALSE(app.CheckUpdate());
}

TEST_F(CheckUpdateTest, NoServiceGivesAnErrorText) {
  app.SetUpdateSettings({"127.0.0.1", testing_support::UnusedLocalPort(), ""});
  auto got = app.CheckUpdate();
  EXPECT_FALSE(got) << *got;
}

TEST(ReadLicense, ReturnsTheWholeNoticesListThroughTheBridge) {
  testing_support::FakeShellRuntime shell;
  app::App app;
  app.startup(&shell);
  auto got = app::OperationCatalogue::Instance().Call(app, "ReadLicense", nlohmann::json::array());
  ASSERT_TRUE(got);
  // The source file, so that a stale embedded copy fails too.
  auto path = (std::filesystem::path(DALVERO_TEST_DATA_DIR) / "../../templates/static/license.txt").lexically_normal();
  std::ifstream source(path, std::ios::binary);
  std::string want((std::istreambuf_iterator<char>(source)), std::istreambuf_iterator<char>());
  // Guards against comparing two empty strings if the source file could not be opened.
  ASSERT_GT(want.size(), 1024u);
  EXPECT_EQ(got->get<std::string>(), want);
  for (const char* name : {"SQLite", "OpenSSL", "Vue", "ECharts", "Expat", "cpp-httplib"})
    EXPECT_NE(got->get<std::string>().find(name), std::string::npos) << name;
}

}  // namespace

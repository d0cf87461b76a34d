// The map script and the update check end to end through browser mode:
// bridge calls over HTTP, the map script fetched back through the program's
// own asset address, outgoing requests kept on 127.0.0.1. (KML import and
// the notices are driven from the page in frontend/e2e/maps.test.js.)
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <thread>

#include "browser_server_fixture.h"
#include "local_servers.h"

namespace {

using nlohmann::json;

class MapsBrowserTest : public testing_support::BrowserServerFixture {};

TEST_F(MapsBrowserTest, CheckUpdateWithoutTheServiceIsAnErrorText) {
  server_->Application().SetUpdateSettings({"127.0.0.1", testing_support::UnusedLocalPort(), ""});
  EXPECT_TRUE(Call("CheckUpdate", json::array()).get<std::string>().starts_with("Error:"));
}

TEST_F(MapsBrowserTest, TheMapScriptAddressLoadsThroughTheProgram) {
  testing_support::TlsTestServer provider(temp_.path());
  std::string provider_origin;
  provider.Routes().Get("/api", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content("<script src=\"" + provider_origin + "/getscript?v=3.0\"></script>", "text/javascript");
  });
  provider.Routes().Get("/getscript", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content("BMap.load('" + provider_origin + "/tiles/1.png');", "text/javascript");
  });
  int port = provider.Start();
  provider_origin = "https://127.0.0.1:" + std::to_string(port);
  server_->Application().SetMapSettings({provider_origin, "127.0.0.1", "static.example", provider.CaFile()});

  EXPECT_EQ(Call("CheckMapAPILoaded", json::array()), false);
  std::string address = Call("RequestBaiduAPI", {"my-key"});
  const std::string own = "http://127.0.0.1:" + std::to_string(server_->Port()) + "/";
  ASSERT_TRUE(address.starts_with(own + "127.0.0.1:")) << address;
  EXPECT_EQ(Call("CheckMapAPILoaded", json::array()), true);

  auto script = Client().Get(address.substr(own.size() - 1).c_str(), {{"X-Dalvero-Token", "t0ken"}});
  ASSERT_TRUE(script);
  EXPECT_EQ(script->status, 200);
  EXPECT_EQ(script->body, "BMap.load('" + own + "127.0.0.1:" + std::to_string(port) + "/tiles/1.png');");
}

}  // namespace

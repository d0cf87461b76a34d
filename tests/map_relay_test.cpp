#include "app/map_relay.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

#include "app/app.h"
#include "app/file_loader.h"
#include "local_servers.h"

namespace {

// The asset origin's http form; the relay rewrites provider addresses to this prefix followed by
// the upstream host and port.
constexpr const char* kAssetHttp = "http://127.0.0.1:7000";

// A fake map provider over HTTPS on 127.0.0.1.
class MapRelayTest : public testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("map-relay-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    provider = std::make_unique<testing_support::TlsTestServer>(dir);
    auto& routes = provider->Routes();
    // Counts and records each request. The key "no-src" gets a script with no src attribute; any
    // other key gets an empty src followed by the getscript address, so a passing first test shows
    // that the empty one is skipped.
    routes.Get("/api", [this](const httplib::Request& req, httplib::Response& res) {
      ++requests;
      last_api = req;
      if (req.get_param_value("ak") == "no-src")
        res.set_content("window.nothing = 1;", "text/javascript");
      else
        res.set_content("document.write('<script src=\"\"></script><script src=\"" + Provider() +
                            "/getscript?v=3.0&ak=K\"></script>');",
                        "text/javascript");
    });
    // Answers 503 on purpose, with one address on the provider and one on another host, so the
    // tests can check status handling and rewriting of both.
    routes.Get("/getscript", [this](const httplib::Request&, httplib::Response& res) {
      ++requests;
      res.status = 503;
      res.set_content("load('" + Provider() + "/res/a.js'); load('https://other.example/b.png');", "text/javascript");
    });
    // The pattern catches every path under /res/, and req.target keeps the query, which lets the
    // tests see exactly what was sent upstream.
    routes.Get(R"(/res/.*)", [this](const httplib::Request& req, httplib::Response& res) {
      ++requests;
      last_resource_target = req.target;
      res.set_content("served " + req.target, "text/plain");
    });
    provider->Start();
    // The last field is the test authority's file; the provider's certificate chains only to that
    // authority, so requests succeed only while this file is set.
    app.SetMapSettings({Provider(), "127.0.0.1", "static.example", provider->CaFile()});
  }
  void TearDown() override {
    // The server is stopped and its thread joined before the folder with its certificate files is
    // removed.
    provider.reset();
    std::filesystem::remove_all(dir);
  }

  std::string Provider() const { return "https://127.0.0.1:" + std::to_string(provider->Port()); }
  std::string Relayed() const { return std::string(kAssetHttp) + "/127.0.0.1:" + std::to_string(provider->Port()); }

  // Builds a request by hand: the path runs from the first '/' after "://" up to '?', and the
  // query follows it. For ".../baidu/api?v=3.0&ak=K" that gives path "/baidu/api" and raw_query
  // "v=3.0&ak=K".
  app::AssetResponse Serve(const std::string& url) {
    app::AssetRequest r;
    r.method = "GET";
    r.url = url;
    auto scheme_end = url.find("://") + 3;
    auto path_start = url.find('/', scheme_end);
    auto query = url.find('?');
    r.path = url.substr(path_start, query == std::string::npos ? std::string::npos : query - path_start);
    if (query != std::string::npos) r.raw_query = url.substr(query + 1);
    app::AssetResponse w;
    loader.ServeHTTP(w, r);
    return w;
  }

  std::filesystem::path dir;
  std::unique_ptr<testing_support::TlsTestServer> provider;
  std::atomic<int> requests = 0;
  httplib::Request last_api;
  std::string last_resource_target;
  app::App app;
  // The loader gets both forms of the asset origin, the custom scheme and the http address, and
  // one test below serves through each.
  app::FileLoader loader{app, app::AssetOrigin{"dalvero://app", kAssetHttp}};
};

// The flag turns true only after a successful request, and the getscript address comes back in
// relayed form.
TEST_F(MapRelayTest, RequestBaiduAPIReturnsTheScriptAddressThroughTheAssetOrigin) {
  EXPECT_FALSE(app.CheckMapAPILoaded());
  EXPECT_EQ(app.RequestBaiduAPI("K").value(), Relayed() + "/getscript?v=3.0&ak=K");
  EXPECT_TRUE(app.CheckMapAPILoaded());
  EXPECT_EQ(last_api.get_param_value("v"), "3.0");
}

// A key containing '&', a space, '#' and CR LF still arrives as one ak value, so v appears exactly
// once and no x parameter exists.
TEST_F(MapRelayTest, TheAccessKeyCannotChangeTheRequest) {
  (void)app.RequestBaiduAPI("K&v=9&x=1 #frag\r\nHost: evil");
  EXPECT_EQ(last_api.path, "/api");
  EXPECT_EQ(last_api.get_param_value("ak"), "K&v=9&x=1 #frag\r\nHost: evil");
  EXPECT_EQ(last_api.get_param_value_count("v"), 1u);
  EXPECT_EQ(last_api.get_param_value("v"), "3.0");
  EXPECT_FALSE(last_api.has_param("x"));
}

// Three failures: a script with no address, a provider the system store cannot verify, and a port
// with no listener. The last error must not echo the key, and none of them sets the flag.
TEST_F(MapRelayTest, RequestBaiduAPIFailuresAreErrorTextsAndLeaveTheFlag) {
  auto no_source = app.RequestBaiduAPI("no-src");
  ASSERT_FALSE(no_source);
  EXPECT_EQ(no_source.error().text, "No URL match found.");

  app.SetMapSettings({Provider(), "127.0.0.1", "static.example", ""});  // system store: the test CA is unknown
  EXPECT_FALSE(app.RequestBaiduAPI("K"));

  app.SetMapSettings({"https://127.0.0.1:" + std::to_string(testing_support::UnusedLocalPort()), "127.0.0.1",
                      "static.example", provider->CaFile()});
  auto answer = app.RequestBaiduAPI("secret-key");
  ASSERT_FALSE(answer) << *answer;
  const std::string unreachable = answer.error().text;
  EXPECT_EQ(unreachable.find("secret-key"), std::string::npos) << unreachable;
  EXPECT_FALSE(app.CheckMapAPILoaded());
}

TEST_F(MapRelayTest, ScriptLoaderIsRelayedWithAddressesRewritten) {
  auto w = Serve(std::string(kAssetHttp) + "/baidu/api?v=3.0&ak=K");
  EXPECT_EQ(w.status, 200);
  EXPECT_EQ(last_api.get_param_value("ak"), "K");
  EXPECT_NE(w.body.find("src=\"" + Relayed() + "/getscript?v=3.0&ak=K\""), std::string::npos) << w.body;
  EXPECT_EQ(w.body.find("https://"), std::string::npos);
  EXPECT_TRUE(w.headers.empty());
}

TEST_F(MapRelayTest, ProviderAddressesComeBackThroughEitherOriginForm) {
  // The provider answers 503; the page still gets the body with status 200.
  auto script = Serve(Relayed() + "/getscript?v=3.0&ak=K");
  EXPECT_EQ(script.status, 200);
  EXPECT_EQ(script.body,
            "load('" + Relayed() + "/res/a.js'); load('" + std::string(kAssetHttp) + "/other.example/b.png');");

  auto resource = Serve("dalvero://app/127.0.0.1:" + std::to_string(provider->Port()) +
                        "/res/a.js?x=1&cb=" + kAssetHttp + "/127.0.0.1/y");
  EXPECT_EQ(resource.status, 200);
  EXPECT_EQ(last_resource_target, "/res/a.js?x=1&cb=https://127.0.0.1/y");
  EXPECT_EQ(resource.body, "served /res/a.js?x=1&cb=" + std::string(kAssetHttp) + "/127.0.0.1/y");
}

TEST_F(MapRelayTest, OnlyTheProvidersHostsAreFetched) {
  app::MapRelay relay({Provider(), "127.0.0.1", "static.example", provider->CaFile()},
                      app::AssetOrigin{"dalvero://app", kAssetHttp});
  const std::string port = std::to_string(provider->Port());
  // Each case is refused before any fetch: the host appears only in the query, the host has a
  // suffix added, the host comes after a userinfo '@', a local file name, a different origin, and
  // a bare root.
  for (std::string url : {std::string(kAssetHttp) + "/evil.example/res/a.js?127.0.0.1",
                          std::string(kAssetHttp) + "/127.0.0.1.evil.example:" + port + "/res/a.js",
                          std::string(kAssetHttp) + "/evil.example@127.0.0.1:" + port + "/res/a.js",
                          std::string(kAssetHttp) + "/VQOVC.map.png",
                          std::string("http://elsewhere/127.0.0.1/res/a.js"), std::string(kAssetHttp) + "/"}) {
    app::AssetRequest r;
    r.url = url;
    app::AssetResponse w;
    EXPECT_FALSE(relay.Serve(w, r)) << url;
  }
  EXPECT_EQ(requests, 0);

  // A subdomain of the static-resource domain is the provider's too.
  app::MapRelay on_static({Provider(), "main.example", "0.1", provider->CaFile()},
                          app::AssetOrigin{"dalvero://app", ""});
  app::AssetRequest r;
  r.url = "dalvero://app/127.0.0.1:" + port + "/res/s.js";
  app::AssetResponse w;
  EXPECT_TRUE(on_static.Serve(w, r));
  EXPECT_EQ(w.body, "served /res/s.js");
}

TEST_F(MapRelayTest, AFailedUpstreamRequestAnswers400) {
  // The provider is moved to a port with no listener, so the upstream connection fails.
  app.SetMapSettings({"https://127.0.0.1:" + std::to_string(testing_support::UnusedLocalPort()), "127.0.0.1",
                      "static.example", provider->CaFile()});
  auto w = Serve(std::string(kAssetHttp) + "/baidu/api?v=3.0&ak=K");
  EXPECT_EQ(w.status, 400);
  EXPECT_TRUE(w.body.starts_with("Error:")) << w.body;
}

TEST_F(MapRelayTest, OtherRequestsAreLeftToTheRestOfTheLoader) {
  // A path that names no provider host is not served by the relay, and no request goes upstream.
  auto w = Serve(std::string(kAssetHttp) + "/VQOVC.map.png");
  EXPECT_NE(w.status, 200);
  EXPECT_EQ(requests, 0);
}

}  // namespace

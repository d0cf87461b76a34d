/*
 * Tests browser mode over real HTTP through BrowserServerFixture. Bridge calls answer 200 with a
 * result or 400 with an error. Every request needs the token, given as a header or as the cookie
 * set from a ?token= query, and a loopback Host. Carried files go out uncompressed. Events travel
 * as SSE data frames from back end to page on /bridge/events, and as posts to /bridge/emit from
 * page to back end. Quit reads the dialog answers file before deciding to close.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "browser_server_fixture.h"

namespace {

using nlohmann::json;

class BrowserServerTest : public testing_support::BrowserServerFixture {};

TEST_F(BrowserServerTest, CallsAnswerWithResultsOrRefusals) {
  auto ok = CallBridge({{"name", "Greet"}, {"args", {"Ann"}}});
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->status, 200);
  EXPECT_EQ(json::parse(ok->body), json({{"result", "Hello Ann, It's show time!"}}));
  // An extra argument, an unknown name, a missing name and a body that is not an object are each
  // refused with 400 and an error field.
  for (const json& bad :
       {json{{"name", "Greet"}, {"args", {"Ann", 1}}}, json{{"name", "Nope"}, {"args", json::array()}},
        json{{"args", json::array()}}, json("text")}) {
    auto r = CallBridge(bad);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 400) << bad.dump();
    EXPECT_TRUE(json::parse(r->body).contains("error"));
  }
  // A body that does not parse as JSON is refused the same way.
  auto garbage = Client().Post("/bridge/call", Auth(), "{not json", "application/json");
  EXPECT_EQ(garbage->status, 400);
}

TEST_F(BrowserServerTest, EveryRequestNeedsTheTokenAndALoopbackHost) {
  auto cli = Client();
  EXPECT_EQ(cli.Get("/index.html")->status, 403);
  EXPECT_EQ(cli.Get("/index.html", {{"X-Dalvero-Token", "wrong"}})->status, 403);
  EXPECT_EQ(cli.Post("/bridge/call", R"({"name":"Greet","args":["x"]})", "application/json")->status, 403);
  // The right token is not enough when the Host header differs from the loopback host these
  // requests normally carry.
  EXPECT_EQ(cli.Get("/index.html", {{"X-Dalvero-Token", kToken}, {"Host", "attacker.example"}})->status, 403);
  EXPECT_EQ(cli.Get("/index.html", {{"X-Dalvero-Token", kToken}, {"Host", "localhost:1"}})->status, 403);

  // The token in the query string answers 200 and sets an HttpOnly cookie. Its name=value part
  // alone then authenticates later requests.
  auto first = cli.Get(std::string("/?token=") + kToken);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->status, 200);
  std::string cookie = first->get_header_value("Set-Cookie");
  EXPECT_NE(cookie.find("HttpOnly"), std::string::npos);
  auto with_cookie = cli.Get("/index.html", {{"Cookie", cookie.substr(0, cookie.find(';'))}});
  EXPECT_EQ(with_cookie->status, 200);
  EXPECT_NE(with_cookie->body.find("<div id=\"app\">"), std::string::npos);
  EXPECT_EQ(with_cookie->get_header_value("Content-Type"), "text/html; charset=utf-8");
}

TEST_F(BrowserServerTest, RequestsTheCarriedFilesDoNotAnswerReachTheLoader) {
  auto cli = Client();
  auto missing = cli.Get("/VQOVC.map.png", Auth());
  ASSERT_TRUE(missing);
  EXPECT_NE(missing->status, 200);
  auto post = cli.Post("/index.html", Auth(), "x", "text/plain");  // not a GET: never a carried file
  EXPECT_NE(post->status, 200);
}

// Compressing per request made the large front-end chunks take seconds.
TEST_F(BrowserServerTest, CarriedFilesGoOutUncompressedWhateverTheBrowserAccepts) {
  auto cli = Client();
  // The client is kept from decoding, so a compressed reply would show up as a header and
  // differing bytes.
  cli.set_decompress(false);
  auto plain = cli.Get("/index.html", Auth());
  auto offered = cli.Get("/index.html", {{"X-Dalvero-Token", kToken}, {"Accept-Encoding", "gzip, deflate, br"}});
  ASSERT_TRUE(plain && offered);
  EXPECT_EQ(offered->status, 200);
  EXPECT_FALSE(offered->has_header("Content-Encoding"));
  EXPECT_EQ(offered->body, plain->body);
  EXPECT_NE(offered->body.find("<div id=\"app\""), std::string::npos);
}

TEST_F(BrowserServerTest, EventsFlowBetweenPagesAndBackEnd) {
  std::promise<json> backend_got;
  server_->Runtime().Events().On("FromPage", [&](const std::vector<json>& v) { backend_got.set_value(v.at(0)); });

  std::promise<void> greeted;
  std::promise<std::string> page_got;
  std::atomic<bool> done = false;
  std::thread listener([&] {
    auto cli = Client();
    std::string buffer;
    bool said_hello = false;
    cli.Get("/bridge/events", Auth(), [&](const char* data, size_t len) {
      buffer.append(data, len);
      // Waiting for the hello frame ensures the page is subscribed before the back end emits.
      if (!said_hello && buffer.find("__bridge_client") != std::string::npos) {
        said_hello = true;
        greeted.set_value();
      }
      auto at = buffer.find("FromBackEnd");
      if (at != std::string::npos) {
        // rfind recovers the start of the frame holding the event. Returning false ends the
        // streaming GET, so the listener thread can be joined.
        page_got.set_value(buffer.substr(buffer.rfind("data: ", at)));
        done = true;
        return false;
      }
      return true;
    });
  });
  ASSERT_EQ(greeted.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
  // Bytes that are not UTF-8 (a LAN push may carry them) arrive replaced.
  server_->Runtime().Events().Emit("FromBackEnd", {json{{"k", 1}, {"bad", "a\xff"}}});
  auto page_future = page_got.get_future();
  ASSERT_EQ(page_future.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  // substr(6) drops the "data: " prefix. The invalid byte arrives as U+FFFD.
  EXPECT_EQ(json::parse(page_future.get().substr(6)),
            json({{"name", "FromBackEnd"}, {"data", {{{"k", 1}, {"bad", "a\xef\xbf\xbd"}}}}}));
  listener.join();

  auto emitted = Client().Post("/bridge/emit", Auth(), R"({"name":"FromPage","data":["hi"]})", "application/json");
  EXPECT_EQ(emitted->status, 200);
  auto got = backend_got.get_future();
  ASSERT_EQ(got.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  // The emitted list's first value reaches the back-end handler.
  EXPECT_EQ(got.get(), "hi");
}

TEST_F(BrowserServerTest, QuitAsksBeforeClosing) {
  // The queued "No" answers the before-close question, so Quit returns false and the server keeps
  // answering calls.
  Answer("No");
  auto kept = Client().Post("/bridge/runtime", Auth(), R"({"name":"Quit","args":[]})", "application/json");
  ASSERT_TRUE(kept);
  EXPECT_EQ(json::parse(kept->body)["result"], false);
  EXPECT_EQ(CallBridge({{"name", "Greet"}, {"args", {"still"}}})->status, 200);
}

}  // namespace

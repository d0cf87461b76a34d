// The two transports answer alike: each case goes through browser mode over
// real HTTP and through the window's message adapter (what gtk_shell.cpp
// hands a script message to), on one back end, and the replies must match.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/bridge_host.h"
#include "browser_server_fixture.h"
#include "case_names.h"

namespace {

using nlohmann::json;

struct Reply {
  bool ok = false;
  json value;
  bool operator==(const Reply&) const = default;
};

void PrintTo(const Reply& r, std::ostream* os) { *os << (r.ok ? "ok " : "error ") << r.value.dump(); }

struct MessageCase {
  std::string label;
  std::string kind;
  json body;  // what a browser page posts; the window adds "kind" and "id"
  Reply expected;
};

void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.label; }

const std::vector<MessageCase> kMessages = {
    {"call", "call", {{"name", "Greet"}, {"args", {"Ann"}}}, {true, "Hello Ann, It's show time!"}},
    {"call_with_wrong_argument",
     "call",
     {{"name", "Greet"}, {"args", {1}}},
     {false, "Greet: argument 1 must be text, got number"}},
    {"call_unknown", "call", {{"name", "Nope"}, {"args", json::array()}}, {false, "no operation named Nope"}},
    {"call_without_name", "call", {{"args", json::array()}}, {false, "a call is {\"name\": text, \"args\": [...]}"}},
    {"call_with_arguments_not_a_list",
     "call",
     {{"name", "Greet"}, {"args", "Ann"}},
     {false, "Greet: arguments must be a list"}},
    {"emit", "emit", {{"name", "FromPage"}, {"data", {"hi", 2}}}, {true, nullptr}},
    {"emit_with_data_not_a_list", "emit", {{"name", "FromPage"}, {"data", "hi"}}, {false, "event data must be a list"}},
    {"runtime_fullscreen", "runtime", {{"name", "WindowFullscreen"}, {"args", json::array()}}, {true, nullptr}},
    // Browser mode's runtime refuses; its error is the answer on either transport.
    {"runtime_clipboard",
     "runtime",
     {{"name", "ClipboardSetText"}, {"args", {"x"}}},
     {false, "browser mode: the page sets the clipboard"}},
    {"runtime_clipboard_wrong_argument",
     "runtime",
     {{"name", "ClipboardSetText"}, {"args", {1}}},
     {false, "ClipboardSetText: argument 1 must be text, got number"}},
    {"runtime_with_extra_argument",
     "runtime",
     {{"name", "WindowUnfullscreen"}, {"args", {1}}},
     {false, "WindowUnfullscreen: expects 0 argument(s), got 1"}},
    {"runtime_unknown",
     "runtime",
     {{"name", "Nope"}, {"args", json::array()}},
     {false, "no runtime function named Nope"}},
    // The before-close question is answered "No" (queued per transport): the program stays.
    {"runtime_quit_refused", "runtime", {{"name", "Quit"}, {"args", json::array()}}, {true, false}},
};

// One back end served by browser mode, with a window's bridge host beside it.
class TwoTransports : public testing_support::BrowserServerFixture {
 protected:
  void SetUp() override {
    BrowserServerFixture::SetUp();
    window_ = std::make_unique<app::BridgeHost>(
        server_->Application(), server_->Runtime(),
        app::AssetOrigin{"dalvero://app", "http://127.0.0.1:" + std::to_string(server_->Port())});
  }

  Reply ViaHttp(const std::string& kind, const json& body) {
    auto r = Client().Post("/bridge/" + kind, Auth(), body.dump(), "application/json");
    if (!r) return {false, "no answer"};
    json answer = json::parse(r->body);
    if (r->status == 200) return {true, answer.at("result")};
    EXPECT_EQ(r->status, 400);
    return {false, answer.at("error")};
  }

  // The window's answer is a script settling the page's promise:
  // window.__dalveroBridge.resolve(ID,OK,VALUE), whose arguments read as a JSON list.
  Reply ViaWindow(const std::string& kind, json body) {
    body["kind"] = kind;
    body["id"] = 7;
    const std::string script = window_->AnswerWindowMessage(body.dump(), this);
    const std::string head = "window.__dalveroBridge.resolve(";
    EXPECT_TRUE(script.starts_with(head) && script.ends_with(")")) << script;
    json settled = json::parse("[" + script.substr(head.size(), script.size() - head.size() - 1) + "]");
    EXPECT_EQ(settled.at(0), 7);
    return {settled.at(1).get<bool>(), settled.at(2)};
  }

  std::unique_ptr<app::BridgeHost> window_;
};

class BridgeTransportsTest : public TwoTransports, public testing::WithParamInterface<MessageCase> {};

TEST_P(BridgeTransportsTest, BothTransportsGiveTheSameReply) {
  const MessageCase& c = GetParam();
  Answer("No");
  Answer("No");
  EXPECT_EQ(ViaHttp(c.kind, c.body), c.expected);
  EXPECT_EQ(ViaWindow(c.kind, c.body), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Messages, BridgeTransportsTest, testing::ValuesIn(kMessages),
                         test_names::ByLabel<MessageCase>);

// Asset requests: the window asks for dalvero://app/PATH, browser mode for
// http://127.0.0.1:PORT/PATH; status, type and body must agree.
TEST_F(TwoTransports, AssetRequestsGetTheSameAnswer) {
  struct AssetCase {
    std::string method;
    std::string path;
    int status;
  };
  const std::vector<AssetCase> cases = {
      {"GET", "/index.html", 200},  {"GET", "/", 200}, {"GET", "/favicon.ico", 404}, {"GET", "/VQOVC.map.png", 400},
      {"POST", "/index.html", 400},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method + " " + c.path);
    auto http = c.method == "GET" ? Client().Get(c.path, Auth()) : Client().Post(c.path, Auth(), "x", "text/plain");
    ASSERT_TRUE(http);

    app::AssetRequest request;
    request.method = c.method;
    request.url = "dalvero://app" + c.path;
    request.path = c.path;
    if (c.method == "POST") request.body = "x";
    app::AssetResponse window = window_->ServeAsset(request);

    EXPECT_EQ(http->status, c.status);
    EXPECT_EQ(window.status, c.status);
    EXPECT_EQ(http->body, window.body);
    std::string window_type;
    for (const auto& [name, value] : window.headers)
      if (name == "Content-Type") window_type = value;
    EXPECT_EQ(http->get_header_value("Content-Type"), window_type);
  }
}

// Events from the back end reach a browser page as an SSE frame and the
// window page as a script; both carry the same name and values.
TEST(BridgeEventEncoding, BothTransportsCarryTheSameEvent) {
  const json values = {json{{"k", 1}, {"bad", "a\xff"}}, "two"};
  const std::string frame = app::EventStreamFrame("Changed", values);
  ASSERT_TRUE(frame.starts_with("data: ") && frame.ends_with("\n\n"));
  const json http_event = json::parse(frame.substr(6));

  const std::string script = app::WindowEventScript("Changed", values);
  const std::string head = "window.__dalveroBridge&&window.__dalveroBridge.event(";
  ASSERT_TRUE(script.starts_with(head)) << script;
  const json window_event = json::parse("[" + script.substr(head.size(), script.size() - head.size() - 1) + "]");

  EXPECT_EQ(http_event, json({{"name", "Changed"}, {"data", window_event.at(1)}}));
  EXPECT_EQ(window_event.at(0), "Changed");
  EXPECT_EQ(window_event.at(1).at(0).at("bad"), "a\xef\xbf\xbd");
}

}  // namespace

// Display mode's MQTT subscription against a real mosquitto broker: messages
// answer exactly as "/ai" answers the same form, the settings live in the
// display store without showing the password, and a broker that goes away
// and comes back is found again.
#include <gtest/gtest.h>

#include "app/device_update.h"
#include "mqtt_broker.h"
#include "page_answer.h"
#include "remote_test_support.h"
#include "store_test_support.h"

namespace {

using mqtt_test::Broker;
using mqtt_test::Publish;
using mqtt_test::WaitFor;

const std::string kSheet = "e1111111-2222-4333-8444-555555555555";
const std::string kComponent = "abcdefghij0123456789Z";

class MqttUpdatesTest : public remote_test::RemoteServerTest {
 protected:
  void SetUp() override {
    RemoteServerTest::SetUp();
    store_test::AddSheet(app_.displaysql()->Lock(), "e-pri", kSheet, {"Name", "Value"}, {"TEXT", "REAL"}, {{"a", "1"}});
  }

  nlohmann::json SetSettings(const std::string& settings) {
    return testing_support::PageAnswer(app_, "RequestSetRemoteSettings", {settings});
  }
  nlohmann::json Subscribe(int port, const std::string& extra = "") {
    return SetSettings(R"({"Mqtt": {"Enabled": true, "Host": "127.0.0.1", "Port": )" + std::to_string(port) +
                       R"(, "Prefix": "site/"})" + extra + "}");
  }
  std::string State() { return app_.RequestMqttStatus()["State"]; }
  std::int64_t Received() { return app_.RequestMqttStatus()["Messages"]; }
  std::int64_t Rows() {
    return store_test::Rows(app_.displaysql()->Lock(), "SELECT * FROM " + Lib::QuoteIdentifier(kSheet)).size();
  }

  // The answer "/ai" gives to the same form.
  std::string AiAnswer(const std::string& key, const std::string& data, const std::string& replace) {
    auto client = Client();
    httplib::Headers headers{{"token", app_.RequestGetRemoteToken().value()}};
    auto res = client.Post("/ai", headers, httplib::Params{{"key", key}, {"data", data}, {"replace", replace}});
    EXPECT_TRUE(res);
    return res ? res->body : "";
  }

  Broker broker_;
};

TEST_F(MqttUpdatesTest, MessagesAnswerAsTheAiFormDoes) {
  broker_.Start();
  ASSERT_EQ(Subscribe(broker_.port()), "");
  ASSERT_TRUE(WaitFor([&] { return State() == "connected"; })) << app_.RequestMqttStatus().dump();
  struct Case {
    std::string kind, key, data, replace;
  } cases[] = {
      {"sheet", kSheet, R"([["b", 2]])", ""},
      {"sheet", kSheet, R"([["c", 3], ["d", 4]])", "TRUE"},
      {"sheet", kSheet, R"([["too", 1, 2]])", ""},
      {"sheet", kSheet, R"({"not": "rows"})", ""},
      {"sheet", kSheet, "", ""},
      {"sheet", "e0000000-2222-4333-8444-555555555555", "[]", ""},
      {"component", kComponent, R"(["hello"])", ""},
      {"component", kSheet, R"([["x", 1]])", ""},  // a sheet key under component/ pushes nothing
      {"sheet", "short", "[]", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind + "/" + c.key + " " + c.data);
    std::int64_t rows = Rows();
    std::int64_t before = Received();
    Publish(broker_.port(), "site/" + c.kind + "/" + c.key, c.data, c.replace);
    ASSERT_TRUE(WaitFor([&] { return Received() == before + 1; }));
    std::string answer = app_.RequestMqttStatus()["LastAnswer"];
    std::int64_t rows_after_mqtt = Rows();
    if (c.kind == "component" && c.key.size() != app::kComponentIdBytes) {
      EXPECT_EQ(answer, "未知操作，程序未支持。");
      EXPECT_EQ(rows_after_mqtt, rows);
      continue;
    }
    EXPECT_EQ(answer, AiAnswer(c.key, c.data, c.replace));
    // Both changed the sheet alike: the same rows appended, or the same rows in place.
    if (c.replace.empty()) {
      EXPECT_EQ(Rows() - rows_after_mqtt, rows_after_mqtt - rows);
    } else {
      EXPECT_EQ(Rows(), rows_after_mqtt);
    }
  }
  auto events = Events();
  EXPECT_NE(std::ranges::find(events, remote_test::Event{"qov" + kComponent,
                                                         {{{"key", "qov" + kComponent}, {"data", R"(["hello"])"}}}}),
            events.end());
  auto log = app_.pushlog()->Entries();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back().source, "MQTT 127.0.0.1");  // the first push, logged
}

TEST_F(MqttUpdatesTest, SettingsKeepThePasswordToThemselves) {
  ASSERT_EQ(Subscribe(testing_support::UnusedLocalPort(), R"(, "PushLogSize": 5)"), "");
  ASSERT_EQ(SetSettings(R"({"Mqtt": {"User": "u", "Passwd": "s3cret"}})"), "");
  auto page = testing_support::PageAnswer(app_, "RequestRemoteSettings");
  EXPECT_EQ(page["Error"], "");
  EXPECT_EQ(page["PushLogSize"], 5);
  EXPECT_EQ(page["Mqtt"]["Prefix"], "site");
  EXPECT_EQ(page["Mqtt"]["HasPasswd"], true);
  EXPECT_EQ(page.dump().find("s3cret"), std::string::npos);
  EXPECT_EQ(app_.pushlog()->Size(), 5u);
  // Kept in the display store, so the view code file carries them.
  auto stored = store_test::Rows(app_.displaysql()->Lock(), "SELECT Value FROM SETTINGS");
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_NE(stored[0][0].find("s3cret"), std::string::npos);
  // Only a new text replaces the password; everything else stays as it was.
  ASSERT_EQ(SetSettings(R"({"Mqtt": {"Tls": true}})"), "");
  EXPECT_NE(store_test::Rows(app_.displaysql()->Lock(), "SELECT Value FROM SETTINGS")[0][0].find("s3cret"),
            std::string::npos);
  ASSERT_EQ(SetSettings(R"({"Mqtt": {"Enabled": false}})"), "");
  EXPECT_EQ(State(), "off");

  const std::pair<const char*, const char*> refused[] = {
      {R"({"PushLogSize": 0})", "更新记录条数应在1到1000之间"},
      {R"({"PushLogSize": -3})", "更新记录条数的值无效"},
      {R"({"Mqtt": {"Prefix": "a/#"}})", "主题前缀不能包含 + 或 #"},
      {R"({"Mqtt": {"Port": 70000}})", "端口应在1到65535之间"},
      {R"({"Mqtt": {"Port": "1883"}})", "端口的值无效"},
      {R"({"Mqtt": {"Enabled": true, "Host": ""}})", "请填写MQTT服务器地址"},
      {R"(not json)", "设置格式无效"},
  };
  for (const auto& [form, message] : refused) EXPECT_EQ(SetSettings(form), message) << form;
  EXPECT_EQ(app_.RequestRemoteSettings().value()["Mqtt"]["Port"], page["Mqtt"]["Port"]);
}

TEST_F(MqttUpdatesTest, ABrokerThatComesBackIsFoundAgain) {
  // Not there at first: the subscription waits and tries again.
  ASSERT_EQ(Subscribe(broker_.port()), "");
  ASSERT_TRUE(WaitFor([&] { return State() == "waiting"; })) << app_.RequestMqttStatus().dump();
  broker_.Start();
  ASSERT_TRUE(WaitFor([&] { return State() == "connected"; }, 20)) << app_.RequestMqttStatus().dump();
  Publish(broker_.port(), "site/sheet/" + kSheet, R"([["b", 2]])");
  ASSERT_TRUE(WaitFor([&] { return Rows() == 2; }));

  broker_.Stop();
  ASSERT_TRUE(WaitFor([&] { return State() != "connected"; }));
  broker_.Start();
  ASSERT_TRUE(WaitFor([&] { return State() == "connected"; }, 20)) << app_.RequestMqttStatus().dump();
  Publish(broker_.port(), "site/sheet/" + kSheet, R"([["c", 3]])");
  ASSERT_TRUE(WaitFor([&] { return Rows() == 3; }));
  auto events = Events();
  EXPECT_NE(std::ranges::find_if(events, [](const auto& e) { return e.name == "UIMqttStatus"; }), events.end());
}

// A new subscription gets the topics' retained messages again, as every
// reconnection does; they must not append rows again nor undo newer updates.
TEST_F(MqttUpdatesTest, RetainedMessagesAreNotAppliedTwice) {
  broker_.Start();
  const std::string sheet_topic = "site/sheet/" + kSheet;
  const std::string component_topic = "site/component/" + kComponent;
  auto content_events = [&] {
    return std::ranges::count_if(Events(), [&](const auto& e) { return e.name == "qov" + kComponent; });
  };
  auto reconnect = [&] {
    ASSERT_EQ(SetSettings(R"({"Mqtt": {"Enabled": false}})"), "");
    ASSERT_EQ(Subscribe(broker_.port()), "");
    // Both retained messages handled (the new client counts from zero).
    ASSERT_TRUE(WaitFor([&] { return Received() == 2; })) << app_.RequestMqttStatus().dump();
  };
  ASSERT_EQ(Subscribe(broker_.port()), "");
  ASSERT_TRUE(WaitFor([&] { return State() == "connected"; }));

  // Published live and retained: applied once, as it arrives.
  Publish(broker_.port(), sheet_topic, R"([["b", 2]])", "", /*retain=*/true);
  Publish(broker_.port(), component_topic, R"(["hello"])", "", /*retain=*/true);
  ASSERT_TRUE(WaitFor([&] { return Received() == 2; }));
  ASSERT_EQ(Rows(), 2);
  reconnect();
  EXPECT_EQ(Rows(), 2) << "the retained append went in again";
  EXPECT_EQ(content_events(), 1);
  EXPECT_EQ(app_.pushlog()->Entries().size(), 1u);

  // A retained replace, then a newer push by "/ai": the reconnection keeps the newer rows.
  Publish(broker_.port(), sheet_topic, R"([["r", 1]])", "true", /*retain=*/true);
  ASSERT_TRUE(WaitFor([&] { return Rows() == 1; }));
  ASSERT_EQ(AiAnswer(kSheet, R"([["newer", 5]])", ""), "ok");
  reconnect();
  EXPECT_EQ(Rows(), 2);
  EXPECT_EQ(content_events(), 1);

  // A retained replace published while this screen was away is caught up on.
  ASSERT_EQ(SetSettings(R"({"Mqtt": {"Enabled": false}})"), "");
  Publish(broker_.port(), sheet_topic, R"([["x", 1], ["y", 2], ["z", 3]])", "true", /*retain=*/true);
  reconnect();
  EXPECT_EQ(Rows(), 3);
  EXPECT_EQ(content_events(), 1);
}

TEST_F(MqttUpdatesTest, TlsTrustsOnlyTheSystemsAuthorities) {
  Broker tls_broker(/*tls=*/true);
  tls_broker.Start();
  nlohmann::json settings = {
      {"Mqtt", {{"Enabled", true}, {"Host", "127.0.0.1"}, {"Port", tls_broker.port()}, {"Tls", true}}}};
  ASSERT_EQ(SetSettings(settings.dump()), "");
  ASSERT_TRUE(WaitFor(
      [&] { return State() == "waiting" && !app_.RequestMqttStatus()["Error"].get<std::string>().empty(); }, 20))
      << app_.RequestMqttStatus().dump();
  EXPECT_FALSE(WaitFor([&] { return State() == "connected"; }, 3));
}

}  // namespace

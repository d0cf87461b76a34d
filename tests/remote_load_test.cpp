// Many outside programs pushing into one sheet table at once, over
// keep-alive connections: every row lands exactly once, no request fails,
// and the server still answers afterwards. Bounded: 64 x 200 requests on
// 127.0.0.1 only.
#include <atomic>
#include <thread>

#include "lib/sql_text.h"
#include "remote_test_support.h"
#include "store_test_support.h"

namespace {

constexpr const char* kSheet = "e5555555-5555-4555-8555-555555555555";
constexpr int kClients = 64;
constexpr int kPushes = 200;
// 64 clients each send 200 pushes of 10 rows, which should make 128000 rows in the sheet.
constexpr int kRows = 10;

using RemoteLoadTest = remote_test::RemoteServerTest;

TEST_F(RemoteLoadTest, SixtyFourClientsPushIntoOneTable) {
  // The sheet is created empty in the display store, so the final count covers only the pushed
  // rows.
  store_test::AddSheet(app_.displaysql()->Lock(), "e1111111-1111-4111-8111-111111111111", kSheet, {"Id", "N"},
                       {"TEXT", "REAL"}, {});
  // Every "/ai" request carries this token.
  const std::string token = app_.RequestGetRemoteToken().value();
  std::atomic<int> ok{0}, server_errors{0}, failures{0}, other_answers{0};
  // The deadline only stops clients early. Any push that is cut off makes the "ok" count fall
  // short of 12800.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);

  std::vector<std::thread> clients;
  for (int c = 0; c < kClients; ++c) {
    clients.emplace_back([&, c] {
      // Each thread has its own client, and keep-alive makes its 200 requests share one
      // connection.
      httplib::Client client("127.0.0.1", port_);
      client.set_keep_alive(true);
      client.set_tcp_nodelay(true);
      client.set_read_timeout(30, 0);
      for (int p = 0; p < kPushes && std::chrono::steady_clock::now() < deadline; ++p) {
        nlohmann::json rows = nlohmann::json::array();
        for (int r = 0; r < kRows; ++r)
          rows.push_back({std::to_string(c) + "-" + std::to_string(p) + "-" + std::to_string(r), p * kRows + r});
        auto res = client.Post("/ai", {{"token", token}}, {{"key", kSheet, "", ""}, {"data", rows.dump(), "", ""}});
        if (!res) {
          // The counter is incremented after the comparison, so only the first three transport
          // failures are reported. The final count still checks them all.
          if (failures++ < 3) ADD_FAILURE() << "push " << c << "/" << p << ": " << httplib::to_string(res.error());
        } else if (res->status >= 500) {
          ++server_errors;
        } else if (res->body == "ok") {
          ++ok;
        } else {
          ++other_answers;
        }
      }
    });
  }
  for (auto& t : clients) t.join();

  EXPECT_EQ(failures, 0) << "dropped or timed-out connections";
  EXPECT_EQ(server_errors, 0);
  EXPECT_EQ(other_answers, 0);
  EXPECT_EQ(ok, kClients * kPushes);
  auto counts = store_test::Rows(app_.displaysql()->Lock(),
                                 "SELECT count(*), count(DISTINCT Id) FROM " + Lib::QuoteIdentifier(kSheet));
  std::string expected = std::to_string(kClients * kPushes * kRows);
  // A total equal to the distinct-Id count shows no row was duplicated, and 128000 shows none was
  // lost.
  EXPECT_EQ(counts, (store_test::Table{{expected, expected}}));

  // A plain request after the load shows the server still answers.
  auto after = Client().Get("/abc");
  ASSERT_TRUE(after);
  EXPECT_EQ(after->status, 200);
}

}  // namespace

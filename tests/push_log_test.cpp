// The push log on a real display store: entries per update, restores to the
// state before any logged update, its bounds, and what never reaches a
// saved image.
#include "editor/push_log.h"

#include <gtest/gtest.h>

#include "store_test_support.h"

namespace {

using store_test::Rows;
using store_test::Table;

const std::string kSheet = "e1111111-2222-4333-8444-555555555555";
const std::string kOther = "e9999999-2222-4333-8444-555555555555";

class PushLogTest : public ::testing::Test {
 protected:
  // Every test starts from a log with the default byte limit. The size-limit test rebuilds it
  // through MakeLog.
  void SetUp() override { MakeLog(Editor::kPushLogDefaultBytes); }

  // Replaces both the store and the log. Each store holds two one-column sheets with one row each
  // ("a" and "other"), so each test starts from known rows.
  void MakeLog(std::int64_t max_bytes) {
    store_ = store_test::NewStore();
    ASSERT_TRUE(store_);
    store_test::AddSheet(store_->Lock(), "e-pri", kSheet, {"Name"}, {"TEXT"}, {{"a"}});
    store_test::AddSheet(store_->Lock(), "e-pri", kOther, {"Name"}, {"TEXT"}, {{"other"}});
    log_ = std::make_unique<Editor::PushLog>(store_, max_bytes);
  }

  // Pushes rows of one-cell texts, as "/ai" does, through the log.
  Lib::Status Push(const std::vector<std::string>& names, bool replace, const std::string& sheet = kSheet) {
    nlohmann::json rows = nlohmann::json::array();
    for (const auto& name : names) rows.push_back({name});
    // Each name becomes a one-cell row, so {"b"} is sent as [["b"]]. The update runs inside the
    // log's Run, which is how the log gets an entry for it.
    return log_->Run({sheet}, replace, "test", [&] { return store_->RemotePostUpdateDB(sheet, replace, rows.dump()); });
  }

  std::vector<std::string> Names(const std::string& sheet = kSheet) {
    std::vector<std::string> names;
    // The sheet id contains dashes, so it must be quoted as an identifier. Rowid order gives the
    // insertion order that the expected lists use.
    for (auto& row : Rows(store_->Lock(), "SELECT * FROM " + Lib::QuoteIdentifier(sheet) + " ORDER BY rowid"))
      names.push_back(row[0]);
    return names;
  }

  // Entry ids oldest first.
  std::vector<std::int64_t> Ids() {
    std::vector<std::int64_t> ids;
    // Entries() lists the newest first, so inserting each entry at the front reverses it to oldest
    // first.
    for (const auto& entry : log_->Entries()) ids.insert(ids.begin(), entry.id);
    return ids;
  }

  std::shared_ptr<Editor::EditorSQL> store_;
  std::unique_ptr<Editor::PushLog> log_;
};

TEST_F(PushLogTest, RestoresTheStateBeforeAnyLoggedUpdate) {
  // a | +b -> a b | =x -> x | +y -> x y | =p q -> p q
  ASSERT_TRUE(Push({"b"}, false));
  ASSERT_TRUE(Push({"x"}, true));
  ASSERT_TRUE(Push({"y"}, false));
  ASSERT_TRUE(Push({"p", "q"}, true));
  ASSERT_TRUE(Push({"other2"}, false, kOther));
  // The state before each of the four sheet pushes. The fifth push, on the other sheet, is the
  // last id.
  const std::vector<std::vector<std::string>> before = {{"a"}, {"a", "b"}, {"x"}, {"x", "y"}};
  auto ids = Ids();
  ASSERT_EQ(ids.size(), 5u);
  for (std::size_t k = 0; k < before.size(); ++k) {
    SCOPED_TRACE(k);
    // The restores run oldest first, and each one still finds its entry. A restore leaves earlier
    // entries in place.
    auto restored = log_->RestoreBefore(ids[k], "console");
    ASSERT_TRUE(restored) << restored.error().text;
    EXPECT_EQ(*restored, kSheet);
    EXPECT_EQ(Names(), before[k]);
  }
  // Restoring one sheet never touches the other.
  EXPECT_EQ(Names(kOther), (std::vector<std::string>{"other", "other2"}));
  // Each restore is an update of its own: the last one can be undone.
  auto entries = log_->Entries();
  ASSERT_EQ(entries[0].source, "console");
  ASSERT_TRUE(entries[0].replace);
  ASSERT_TRUE(log_->RestoreBefore(entries[0].id, "console"));
  // The last restore turned {"x"} back into {"x","y"}, so restoring before it gives {"x"} again.
  EXPECT_EQ(Names(), (std::vector<std::string>{"x"}));
}

TEST_F(PushLogTest, EntriesTellWhatHappenedAndFailuresLeaveNone) {
  ASSERT_TRUE(Push({"b", "c"}, false));
  auto bad = log_->Run({kSheet}, true, "test", [&] { return store_->RemotePostUpdateDB(kSheet, true, "[[1,2]]"); });
  // Two cells in a one-column sheet fail, and so does a missing sheet. Neither adds an entry,
  // which is why only two entries remain below.
  EXPECT_FALSE(bad);
  auto missing =
      log_->Run({"e-none"}, false, "test", [&] { return store_->RemotePostUpdateDB("e-none", false, "[]"); });
  EXPECT_FALSE(missing);
  ASSERT_TRUE(Push({"p", "q"}, true));
  auto entries = log_->Entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1].sheet, kSheet);
  EXPECT_EQ(entries[1].source, "test");
  EXPECT_FALSE(entries[1].replace);
  EXPECT_EQ(entries[1].rows_before, 1);
  // Entry 1 is the first push: appending "b" and "c" took the sheet from 1 row to 3. The later
  // replace with "p" and "q" took it from 3 to 2.
  EXPECT_EQ(entries[1].rows_after, 3);
  EXPECT_TRUE(entries[0].replace);
  EXPECT_EQ(entries[0].rows_before, 3);
  EXPECT_EQ(entries[0].rows_after, 2);
  EXPECT_GT(entries[1].time_ms, 1700000000000);
  EXPECT_EQ(log_->RestoreBefore(12345, "x").error().text, "没有这条更新记录");
}

TEST_F(PushLogTest, KeepsTheLastEntriesOfEachSheet) {
  // The limit counts entries per sheet. Three replaces on the main sheet keep only "c" and "d",
  // and the other sheet keeps its own entry, so three remain.
  log_->SetSize(2);
  for (const char* name : {"b", "c", "d"}) ASSERT_TRUE(Push({name}, true));
  ASSERT_TRUE(Push({"o"}, false, kOther));
  auto entries = log_->Entries();
  ASSERT_EQ(entries.size(), 3u);
  // Entries are newest first: [o, d, c]. Index 2 is the push of "c", so restoring before it brings
  // back {"b"}.
  ASSERT_TRUE(log_->RestoreBefore(entries[2].id, "x"));  // the oldest kept: before "c"
  EXPECT_EQ(Names(), (std::vector<std::string>{"b"}));
  log_->SetSize(1);
  // Size 1 leaves the newest entry of each sheet, and there are two sheets.
  EXPECT_EQ(log_->Entries().size(), 2u);  // one per sheet
}

TEST_F(PushLogTest, RowsTooLargeToKeepEndTheWayBack) {
  MakeLog(64 * 1024);
  ASSERT_TRUE(Push({"b"}, false));
  std::vector<std::string> big(2000, std::string(100, 'z'));
  // The 2000 rows of 100 bytes are about 200 KB, well over the 64 KB limit. An append entry keeps
  // only a count, so nothing is copied yet.
  ASSERT_TRUE(Push(big, false));       // an append keeps only a count
  ASSERT_TRUE(Push({"small"}, true));  // ~200 KB before it: not kept
  ASSERT_TRUE(Push({"s2"}, true));
  auto entries = log_->Entries();
  ASSERT_EQ(entries.size(), 2u);  // the appends before the unkept rows went
  EXPECT_TRUE(entries[0].restorable);
  // The replace of "small" would have needed about 200 KB of earlier rows, so its entry cannot
  // restore. The entries before it were dropped, and only the "s2" entry can still restore.
  EXPECT_FALSE(entries[1].restorable);
  EXPECT_EQ(log_->RestoreBefore(entries[1].id, "x").error().text, "这次更新之前的数据过大，没有保存，无法恢复");
  EXPECT_LE(log_->CopiedBytes(), 64 * 1024);
  ASSERT_TRUE(log_->RestoreBefore(entries[0].id, "x"));
  EXPECT_EQ(Names(), (std::vector<std::string>{"small"}));
}

TEST_F(PushLogTest, SavedImagesCarryNoLogAndClearForgetsIt) {
  ASSERT_TRUE(Push({"x"}, true));
  auto image = store_->Backup();
  ASSERT_TRUE(image) << image.error().text;
  auto copy = store_test::NewStore();
  ASSERT_TRUE(copy->Restore(image->bytes()));
  // A copy restored from the saved image has the same tables as the original. The log lives in the
  // attached pushlog schema and stays out of the image.
  EXPECT_EQ(store_test::Tables(copy->Lock()), store_test::Tables(store_->Lock()));
  EXPECT_EQ(Rows(store_->Lock(), "SELECT count(*) FROM pushlog.sqlite_schema"), (Table{{"1"}}));
  log_->Clear();
  EXPECT_TRUE(log_->Entries().empty());
  // Clear both empties the entry list and drops the one object in the pushlog schema.
  EXPECT_EQ(Rows(store_->Lock(), "SELECT count(*) FROM pushlog.sqlite_schema"), (Table{{"0"}}));
}

}  // namespace

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <thread>
#include <utility>
#include <vector>

#include "editor/editor_sql.h"
#include "lib/sql_text.h"
#include "store_test_support.h"

namespace {

using store_test::Content;
using store_test::Rows;
using store_test::Table;

constexpr const char* kSheet = R"(e"push]'sheet)";

class PushTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }

  // A fresh store with one catalogued sheet of one row.
  void Reset() {
    store_ = store_test::NewStore();
    store_test::AddSheet(store_->Lock(), "eimport", kSheet, {"Name", "Amount"}, {"TEXT", "REAL"}, {{"a", "1.5"}});
  }

  Table Sheet() {
    return Rows(store_->Lock(), "SELECT typeof(Name), Name, typeof(Amount), Amount FROM " +
                                    Lib::QuoteIdentifier(kSheet) + " ORDER BY rowid");
  }

  // The lock is free and no transaction is left open.
  void ExpectStoreIdle() {
    auto idle = store_->TryLock();
    ASSERT_TRUE(idle.has_value());
    EXPECT_NE(sqlite3_get_autocommit(*idle), 0);
  }

  std::shared_ptr<Editor::EditorSQL> store_;
};

TEST_F(PushTest, AppendsOrReplacesRows) {
  const Table kept = {{"text", "a", "real", "1.5"}};
  struct Case {
    bool replace;
    const char* data;
    Table rows;
  } cases[] = {
      {false,
       R"([["b", 7], [7, "12.5"]])",
       {{"text", "a", "real", "1.5"}, {"text", "b", "real", "7.0"}, {"text", "7.00000000", "real", "12.5"}}},
      {true, R"([["b", 7]])", {{"text", "b", "real", "7.0"}}},
      {true, R"([["i", "-Inf"], ["n", "NaN"]])", {{"text", "i", "real", "-Inf"}, {"text", "n", "null", "<null>"}}},
      // Cells that are neither text nor number store empty text or NULL.
      {false,
       R"([[{"x": 1}, "abc"], [true, null], [[1], []]])",
       {{"text", "a", "real", "1.5"},
        {"text", "", "null", "<null>"},
        {"text", "", "null", "<null>"},
        {"text", "", "null", "<null>"}}},
      {false, "[]", kept},
      {false, "null", kept},
      {true, "[]", {}},
      {true, "null", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.replace ? "replace " : "append ") + c.data);
    Reset();
    auto pushed = store_->RemotePostUpdateDB(kSheet, c.replace, c.data);
    ASSERT_TRUE(pushed) << pushed.error().text;
    EXPECT_EQ(Sheet(), c.rows);
    // A replaced table keeps its columns and declared types.
    EXPECT_EQ(Rows(store_->Lock(), "SELECT name, type FROM pragma_table_info(" + Lib::QuoteText(kSheet) + ")"),
              (Table{{"Name", "TEXT"}, {"Amount", "REAL"}}));
    ExpectStoreIdle();
  }
}

TEST_F(PushTest, FailedPushChangesNothing) {
  struct Case {
    const char* data;
    const char* error;  // whole message, or empty to check only that it fails
  } cases[] = {
      {R"([["b", 1], ["c", 2, 3]])", "提交数据列数和数据库字段数量不一致"},
      {R"([["b", 1], ["c"]])", "提交数据列数和数据库字段数量不一致"},
      {R"([["b", 1], "c"])", "行数据不是数组类型"},
      // The first row that does not fit decides; invalid text beats both.
      {R"([["b"], "c"])", "提交数据列数和数据库字段数量不一致"},
      {R"(["c", ["b"]])", "行数据不是数组类型"},
      {R"([["b"], "c")",
       "[json.exception.parse_error.101] parse error at line 1, column 12: syntax error while "
       "parsing array - unexpected end of input; expected ']'"},
      {R"({"rows": []})", ""},
      {R"([["b", 1)", ""},
      {"", ""},
  };
  const Table before = Content(store_->Lock());
  for (bool replace : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(replace ? "replace " : "append ") + c.data);
      auto pushed = store_->RemotePostUpdateDB(kSheet, replace, c.data);
      ASSERT_FALSE(pushed);
      if (*c.error) {
        EXPECT_EQ(pushed.error().text, c.error);
      }
      EXPECT_EQ(Content(store_->Lock()), before);
      ExpectStoreIdle();
    }
  }
  // A large text is checked before its rows are built; the answers stay.
  std::string many = "[";
  for (int i = 0; i < 10000; ++i) many += R"(["b", 1],)";
  for (const auto& [tail, error] :
       {std::pair{R"(["c"]])", "提交数据列数和数据库字段数量不一致"}, std::pair{R"("c"])", "行数据不是数组类型"}}) {
    auto pushed = store_->RemotePostUpdateDB(kSheet, true, many + tail);
    ASSERT_FALSE(pushed);
    EXPECT_EQ(pushed.error().text, error);
    EXPECT_EQ(Content(store_->Lock()), before);
    ExpectStoreIdle();
  }
  auto missing = store_->RemotePostUpdateDB("enosuchtable", false, many + "]");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().text, "获取到数据库表字段数量：0");
}

TEST_F(PushTest, MissingTableIsReportedAndNotCreated) {
  const Table before = Content(store_->Lock());
  for (bool replace : {false, true}) {
    auto pushed = store_->RemotePostUpdateDB("enosuchtable", replace, R"([["x", 1]])");
    ASSERT_FALSE(pushed);
    EXPECT_EQ(pushed.error().text, "获取到数据库表字段数量：0");
    EXPECT_EQ(Content(store_->Lock()), before);
    ExpectStoreIdle();
  }
}

// Pushes keep the table's inserter between calls; a table rebuilt with
// other types, or a store restored from an image, must not get the old one.
TEST_F(PushTest, ARebuiltOrRestoredTableIsReadAgain) {
  store_test::ScopedTempDir tmp;
  ASSERT_TRUE(store_->RemotePostUpdateDB(kSheet, false, R"([["b", 2]])"));
  auto backup = store_->Backup();
  ASSERT_TRUE(backup) << backup.error().text;
  const std::string image(backup->bytes());

  store_test::Exec(store_->Lock(), Lib::GenerateDropTableSQL(kSheet) + ";" +
                                       Lib::GenerateCreateTableSQL(kSheet, {"Name", "Amount"}, {"REAL", "TEXT"}));
  ASSERT_TRUE(store_->RemotePostUpdateDB(kSheet, false, R"([["c", 3]])"));
  EXPECT_EQ(Sheet(), (Table{{"null", "<null>", "text", "3.00000000"}}));

  ASSERT_TRUE(store_->Restore(image));
  ASSERT_TRUE(store_->RemotePostUpdateDB(kSheet, false, R"([["d", 4]])"));
  EXPECT_EQ(Sheet(), (Table{{"text", "a", "real", "1.5"}, {"text", "b", "real", "2.0"}, {"text", "d", "real", "4.0"}}));
  ExpectStoreIdle();
}

// A commit hook that refuses the rows' commit turns it into a rollback, so
// the rollback that follows fails too and both errors are reported.
TEST_F(PushTest, FailedCommitAndRollbackAreBothReported) {
  const Table before = Content(store_->Lock());
  sqlite3_commit_hook(
      store_->Lock(), [](void*) { return 1; }, nullptr);
  auto pushed = store_->RemotePostUpdateDB(kSheet, true, R"([["b", 1]])");
  sqlite3_commit_hook(store_->Lock(), nullptr, nullptr);
  ASSERT_FALSE(pushed);
  EXPECT_EQ(pushed.error().text, "处理出错：constraint failed 回滚出错：cannot rollback - no transaction is active");
  EXPECT_EQ(Content(store_->Lock()), before);
  ExpectStoreIdle();
}

TEST_F(PushTest, ConcurrentPushesAreAllApplied) {
  constexpr int kThreads = 4;
  constexpr int kPushes = 25;
  std::vector<std::thread> threads;
  std::vector<std::string> errors(kThreads);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kPushes; ++i) {
        auto pushed = store_->RemotePostUpdateDB(kSheet, false, R"([["t", 1], ["t", 2]])");
        if (!pushed) errors[t] = pushed.error().text;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (const auto& error : errors) EXPECT_EQ(error, "");
  EXPECT_EQ(Rows(store_->Lock(), "SELECT count(*) FROM " + Lib::QuoteIdentifier(kSheet)),
            (Table{{std::to_string(1 + kThreads * kPushes * 2)}}));
  ExpectStoreIdle();
}

}  // namespace

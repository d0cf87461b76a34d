/*
 * Tests the SQL text helpers: quoting, the statement generators and the number check used for REAL
 * columns, then runs them with the row inserter against a new store and reads back what SQLite
 * kept. Every fixture test gets its own store from SetUp; Run executes raw SQL and Insert prepares
 * a one-off inserter for a single row.
 */
#include "lib/sql_text.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "editor/editor_sql.h"
#include "lib/sheet_row_insert.h"
#include "lib/sqlite_statement.h"
#include "store_test_support.h"

namespace {

using store_test::Rows;
using store_test::Table;

// Identifiers go in double quotes and text in single quotes, with any embedded quote doubled; an
// empty identifier still yields a quoted pair.
TEST(SqlTextTest, StatementTexts) {
  EXPECT_EQ(Lib::GenerateCreateTableSQL("t", {"Name", "Amount"}, {"TEXT", "REAL"}),
            R"(CREATE TABLE IF NOT EXISTS "t" ("Name" TEXT, "Amount" REAL))");
  EXPECT_EQ(Lib::GenerateDropTableSQL(R"(a"b)"), R"(DROP TABLE IF EXISTS "a""b")");
  EXPECT_EQ(Lib::QuoteIdentifier(""), R"("")");
  EXPECT_EQ(Lib::QuoteText("it's"), "'it''s'");
}

// Only the whole text converts: an optional single sign, decimals, exponents and infinity or NaN
// words pass, while surrounding spaces, separators, percent signs, hex, NaN payloads, an
// incomplete exponent and values out of double range such as 1e400 fail.
TEST(SqlTextTest, RealConversion) {
  struct Case {
    const char* text;
    bool converts;
  } cases[] = {
      {"12.50", true}, {"1e3", true},       {"-2.5E-4", true}, {"+1", true},     {".5", true},
      {"Inf", true},   {"-infinity", true}, {"NaN", true},     {"", false},      {" 1", false},
      {"1 ", false},   {"1,234", false},    {"50%", false},    {"1e400", false}, {"+-1", false},
      {"++1", false},  {"nan(1)", false},   {"0x10", false},   {"abc", false},   {"1e", false},
  };
  for (const auto& c : cases) EXPECT_EQ(Lib::ConvertsToDouble(c.text), c.converts) << '"' << c.text << '"';
}

// Runs the generated statements and the row inserter against a real store
// and reads back what SQLite stored, so quoting and conversion are checked
// end to end.
class SqlTextStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto store = Editor::NewSQL();
    ASSERT_TRUE(store) << store.error().text;
    store_ = *store;
  }
  Lib::Status Run(const std::string& sql) { return Lib::Exec(store_->Lock(), sql); }
  // A Prepare failure is passed on as the result, so a missing table surfaces as an error from
  // Insert.
  Lib::Status Insert(const std::string& table, const std::vector<std::string>& names,
                     const std::vector<std::string>& types, const std::vector<std::string>& values) {
    auto insert = Lib::SheetRowInsert::Prepare(store_->Lock(), table, names, types);
    if (!insert) return std::unexpected(insert.error());
    return insert->Insert(values);
  }

  std::shared_ptr<Editor::EditorSQL> store_;
};

TEST_F(SqlTextStoreTest, AwkwardNamesBecomeExactColumns) {
  const std::string table = R"(e"odd]' table)";
  const std::vector<std::string> names = {R"(say "hi")", "O'Brien", "a]b", "", "with space"};
  const std::vector<std::string> types(names.size(), "TEXT");
  ASSERT_TRUE(Run(Lib::GenerateCreateTableSQL(table, names, types)));
  // Six values go into five columns; the call must still succeed.
  ASSERT_TRUE(Insert(table, names, types, {"1", "2", "3", "4", "5", "extra"}));

  auto columns = Rows(store_->Lock(), "SELECT name FROM pragma_table_info(" + Lib::QuoteText(table) + ")");
  ASSERT_EQ(columns.size(), names.size());
  // Column names survive byte for byte and in order, the empty one included.
  for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(columns[i][0], names[i]);
  // Selected by their quoted names, "a]b" holds the third value and the quoted one the first, so
  // each value landed in its own column.
  EXPECT_EQ(Rows(store_->Lock(), "SELECT " + Lib::QuoteIdentifier("a]b") + ", " + Lib::QuoteIdentifier(R"(say "hi")") +
                                     " FROM " + Lib::QuoteIdentifier(table)),
            (std::vector<std::vector<std::string>>{{"3", "1"}}));
}

// Column types match exactly and case-sensitively: only TEXT and REAL store values, other
// spellings store NULL, and a REAL value that does not convert is stored as NULL rather than
// failing the insert.
TEST_F(SqlTextStoreTest, StoredValuesFollowColumnType) {
  struct Case {
    const char* type;
    const char* value;
    const char* stored_type;
    const char* stored;
  } cases[] = {
      {"TEXT", "O'Brien", "text", "O'Brien"},
      {"TEXT", "", "text", ""},
      {"TEXT", "'); DROP TABLE VOLUME; --", "text", "'); DROP TABLE VOLUME; --"},
      {"REAL", "12.50", "real", "12.5"},
      {"REAL", "1e3", "real", "1000.0"},
      {"REAL", "-2.5E-4", "real", "-0.00025"},
      {"REAL", "+1", "real", "1.0"},
      {"REAL", "Inf", "real", "Inf"},
      {"REAL", "-infinity", "real", "-Inf"},
      {"REAL", "NaN", "null", "<null>"},
      {"REAL", "", "null", "<null>"},
      {"REAL", " 1", "null", "<null>"},
      {"REAL", "1,234", "null", "<null>"},
      {"REAL", "50%", "null", "<null>"},
      {"REAL", "1); DROP TABLE VOLUME; --", "null", "<null>"},
      {"text", "abc", "null", "<null>"},
      {"Real", "1", "null", "<null>"},
      {"INTEGER", "1", "null", "<null>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " '" + c.value + "'");
    ASSERT_TRUE(Run("DROP TABLE IF EXISTS t"));
    ASSERT_TRUE(Run(Lib::GenerateCreateTableSQL("t", {"v"}, {c.type})));
    auto inserted = Insert("t", {"v"}, {c.type}, {c.value});
    ASSERT_TRUE(inserted) << inserted.error().text;
    EXPECT_EQ(Rows(store_->Lock(), "SELECT typeof(v), v FROM t"),
              (std::vector<std::vector<std::string>>{{c.stored_type, c.stored}}));
  }
  // The catalogue table must still exist after the inserts of values that look like DROP
  // statements, since values are never pasted into SQL.
  EXPECT_EQ(Rows(store_->Lock(), "SELECT count(*) FROM sqlite_schema WHERE name='VOLUME'")[0][0], "1");
}

// Many rows go several to a statement; the statement size follows how many
// parameters SQLite allows, down to one row each.
TEST_F(SqlTextStoreTest, InsertAllKeepsEveryRowInOrder) {
  std::vector<std::vector<std::string>> rows;
  Table expected;
  for (int i = 0; i < 37; ++i) {
    // The third value of each row has no column; v reads back as a REAL, so 7 comes back as 7.0.
    rows.push_back({"r" + std::to_string(i), std::to_string(i), "ignored"});
    expected.push_back({"r" + std::to_string(i), std::to_string(i) + ".0"});
  }
  // With two columns, a limit of 5 parameters allows two rows per statement (37 rows take 19
  // statements, the last holding one) and a limit of 2 allows one row each.
  for (int parameters : {999, 5, 2}) {
    SCOPED_TRACE(parameters);
    // The limit is set on the connection, so the inserter prepared next must size its statements
    // to it.
    sqlite3_limit(store_->Lock(), SQLITE_LIMIT_VARIABLE_NUMBER, parameters);
    ASSERT_TRUE(Run("DROP TABLE IF EXISTS t;" + Lib::GenerateCreateTableSQL("t", {"k", "v"}, {"TEXT", "REAL"})));
    auto insert = Lib::SheetRowInsert::Prepare(store_->Lock(), "t", {"k", "v"}, {"TEXT", "REAL"});
    ASSERT_TRUE(insert) << insert.error().text;
    ASSERT_TRUE(insert->InsertAll(rows));
    // An empty batch succeeds and adds no rows.
    ASSERT_TRUE(insert->InsertAll({}));
    EXPECT_EQ(Rows(store_->Lock(), "SELECT k, v FROM t ORDER BY rowid"), expected);
  }
}

TEST_F(SqlTextStoreTest, SqliteRejectsWhatItCannotRead) {
  // The generators cannot fail; SQLite reports these when they run.
  auto no_columns = Run(Lib::GenerateCreateTableSQL("t", {}, {}));
  ASSERT_FALSE(no_columns);
  EXPECT_NE(no_columns.error().text.find("syntax error"), std::string::npos) << no_columns.error().text;

  // Preparing against a table that does not exist reports SQLite's own message.
  auto no_table = Insert("gone", {"v"}, {"TEXT"}, {"x"});
  ASSERT_FALSE(no_table);
  EXPECT_EQ(no_table.error().text, "no such table: gone");
}

}  // namespace

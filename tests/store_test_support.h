// Helpers shared by the store tests: a private temporary folder per test
// (so temporary database files can be counted) and plain SQL reads that
// check their own errors.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/editor_sql.h"
#include "lib/sheet_row_insert.h"
#include "lib/sql_text.h"

namespace store_test {

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

inline void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Points TMPDIR at a fresh folder for the lifetime of the object.
class ScopedTempDir {
 public:
  ScopedTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "dalvero-test-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
    if (const char* old = ::getenv("TMPDIR")) old_ = old;
    ::setenv("TMPDIR", path_.c_str(), 1);
  }
  ~ScopedTempDir() {
    if (old_)
      ::setenv("TMPDIR", old_->c_str(), 1);
    else
      ::unsetenv("TMPDIR");
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

  // Names of the files in the folder, sorted.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::filesystem::path path_;
  std::optional<std::string> old_;
};

inline void Exec(sqlite3* db, const std::string& sql) {
  char* message = nullptr;
  int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
  ASSERT_EQ(rc, SQLITE_OK) << sql << ": " << (message ? message : "");
}

// Every row of a query, each cell as text; NULL reads as "<null>".
inline std::vector<std::vector<std::string>> Rows(sqlite3* db, const std::string& sql) {
  std::vector<std::vector<std::string>> rows;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db);
    return rows;
  }
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    std::vector<std::string> row;
    for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
      row.push_back(text ? std::string(text, sqlite3_column_bytes(stmt, i)) : "<null>");
    }
    rows.push_back(std::move(row));
  }
  if (rc != SQLITE_DONE) ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db);
  sqlite3_finalize(stmt);
  return rows;
}

using Table = std::vector<std::vector<std::string>>;

// A catalogued sheet table, as an import leaves it, built with the
// generators the program uses.
inline void AddSheet(sqlite3* db, const std::string& pri, const std::string& sec, const std::vector<std::string>& names,
                     const std::vector<std::string>& types, const Table& rows, const std::string& file = "book",
                     const std::string& sheet = "Sheet1") {
  Exec(db, Lib::GenerateCreateTableSQL(sec, names, types));
  auto insert = Lib::SheetRowInsert::Prepare(db, sec, names, types);
  ASSERT_TRUE(insert) << insert.error().text;
  for (const auto& row : rows) {
    auto inserted = insert->Insert(row);
    ASSERT_TRUE(inserted) << inserted.error().text;
  }
  Exec(db, "INSERT INTO VOLUME VALUES (" + Lib::QuoteText(pri) + ", " + Lib::QuoteText(file) + ", " +
               Lib::QuoteText(sec) + ", " + Lib::QuoteText(sheet) + ")");
}

inline std::shared_ptr<Editor::EditorSQL> NewStore() {
  auto store = Editor::NewSQL();
  EXPECT_TRUE(store) << store.error().text;
  return store ? *store : nullptr;
}

// Names of the tables of a database, sorted.
inline Table Tables(sqlite3* db) { return Rows(db, "SELECT name FROM sqlite_schema WHERE type='table' ORDER BY name"); }

// Everything a database holds, table by table, for before/after comparisons.
inline Table Content(sqlite3* db) {
  Table all;
  for (const auto& table : Tables(db)) {
    all.push_back({"table " + table[0]});
    for (auto& row : Rows(db, "SELECT * FROM " + Lib::QuoteIdentifier(table[0]) + " ORDER BY rowid"))
      all.push_back(std::move(row));
  }
  return all;
}

}  // namespace store_test

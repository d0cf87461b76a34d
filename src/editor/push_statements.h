// What a burst of small pushes into a store reuses: the transaction
// statements, and the columns and prepared row inserter of each sheet table
// pushed to, kept while the store's schema stays the same. Not thread-safe:
// used under the store's lock only.
#pragma once

#include <sqlite3.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "lib/result.h"
#include "lib/sheet_row_insert.h"
#include "lib/sqlite_statement.h"

namespace Editor {

struct SheetTable {
  std::vector<std::string> names;
  std::vector<std::string> types;
  Lib::SheetRowInsert insert;
};

class PushStatements {
 public:
  Lib::Status Begin(sqlite3* db);
  Lib::Status Commit(sqlite3* db);

  // The table as the store now declares it, or nullptr when it has no
  // columns (there is no such table). Any schema change since the last
  // call drops every table entry first.
  Lib::Result<SheetTable*> Find(sqlite3* db, const std::string& table);

  // Forgets everything; required when the database is replaced whole.
  void Clear();

 private:
  std::optional<Lib::Statement> begin_;
  std::optional<Lib::Statement> commit_;
  std::optional<Lib::Statement> schema_version_;
  long long version_ = -1;
  std::map<std::string, SheetTable> tables_;
};

}  // namespace Editor

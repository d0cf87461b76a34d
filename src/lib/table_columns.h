// The columns of a table as SQLite declares them (PRAGMA table_info). No
// lock is taken: the caller holds the lock of the store whose handle it
// passes.
#pragma once

#include <sqlite3.h>

#include <string>
#include <string_view>
#include <vector>

#include "lib/result.h"

namespace Lib {

struct TableColumn {
  std::string name;
  std::string type;  // the declared type as written, e.g. "REAL"
};

// Columns of `table` in column order; a table that does not exist has none.
Result<std::vector<TableColumn>> ReadTableColumns(sqlite3* db, std::string_view table);

}  // namespace Lib

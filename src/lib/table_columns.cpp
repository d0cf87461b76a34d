#include "lib/table_columns.h"

#include "lib/sql_text.h"
#include "lib/sqlite_statement.h"

namespace Lib {

Result<std::vector<TableColumn>> ReadTableColumns(sqlite3* db, std::string_view table) {
  auto stmt = Statement::Prepare(db, "PRAGMA table_info(" + QuoteText(table) + ")");
  if (!stmt) return std::unexpected(stmt.error());
  std::vector<TableColumn> columns;
  // table_info rows: cid, name, type, notnull, dflt_value, pk
  auto read = stmt->EachRow([&](const Statement& row) { columns.push_back({row.Text(1), row.Text(2)}); });
  if (!read) return std::unexpected(read.error());
  return columns;
}

}  // namespace Lib

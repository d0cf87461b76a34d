#include "lib/table_columns.h"

#include "lib/sql_text.h"
#include "lib/sqlite_statement.h"

namespace Lib {

Result<std::vector<TableColumn>> ReadTableColumns(sqlite3* db, std::string_view table) {
  auto stmt = Statement::Prepare(db, "PRAGMA table_info(" + QuoteText(table) + ")");
  if (!stmt) return std::unexpected(stmt.error());
  std::vector<TableColumn> columns;
  while (true) {
    auto row = stmt->Step();
    if (!row) return std::unexpected(row.error());
    if (!*row) break;
    // table_info: cid, name, type, notnull, dflt_value, pk
    columns.push_back({stmt->Text(1), stmt->Text(2)});
  }
  return columns;
}

}  // namespace Lib

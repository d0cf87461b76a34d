// Column queries that fill components: the listed fields of one sheet
// table, every row in the table's stored order (the sheet's row order).
#include <string>
#include <vector>

#include "editor/editor_sql.h"
#include "lib/sql_text.h"
#include "lib/sqlite_statement.h"

namespace Editor {

namespace {

// A cell as it is stored: text, number or null.
nlohmann::json CellValue(const Lib::Statement& row, int i) {
  sqlite3_stmt* stmt = row.get();
  switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER:
      return sqlite3_column_int64(stmt, i);
    case SQLITE_FLOAT:
      return sqlite3_column_double(stmt, i);
    case SQLITE_NULL:
      return nullptr;
    default:
      return row.Text(i);
  }
}

}  // namespace

Lib::Result<std::vector<std::vector<nlohmann::json>>> EditorSQL::queryFields(const std::string& table,
                                                                             const std::vector<std::string>& fields) {
  std::string sql = "SELECT ";
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) sql += ", ";
    sql += Lib::QuoteIdentifier(fields[i]);
  }
  sql += " FROM " + Lib::QuoteIdentifier(table);

  std::lock_guard lock(Mutex);
  auto stmt = Lib::Statement::Prepare(db, sql);
  if (!stmt) return std::unexpected(stmt.error());
  std::vector<std::vector<nlohmann::json>> rows;
  auto read = stmt->EachRow([&](const Lib::Statement& row) {
    std::vector<nlohmann::json> values;
    values.reserve(fields.size());
    for (int i = 0; i < static_cast<int>(fields.size()); ++i) values.push_back(CellValue(row, i));
    rows.push_back(std::move(values));
  });
  if (!read) return std::unexpected(read.error());
  return rows;
}

}  // namespace Editor

// Pushed rows: a sheet table's rows appended or replaced from JSON, in one
// transaction, all or nothing. The table's columns come from the store and
// never change here; the catalogue is not touched.
#include <charconv>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "editor/editor_sql.h"
#include "lib/sql_text.h"
#include "lib/sqlite_statement.h"
#include "lib/table_columns.h"

namespace Editor {

namespace {

constexpr std::string_view kNoColumns = "获取到数据库表字段数量：0";
constexpr std::string_view kRowNotArray = "行数据不是数组类型";
constexpr std::string_view kCellCount = "提交数据列数和数据库字段数量不一致";

// Rolls back the open transaction and fails with `message`; when the
// rollback fails too, the text names both errors. The row messages carry
// two spaces before the second part, the others one.
std::unexpected<Lib::Error> Abandon(sqlite3* db, std::string_view message, std::string_view separator = " ") {
  auto rolled_back = Lib::Exec(db, "ROLLBACK");
  if (rolled_back) return Lib::Fail(std::string(message));
  return Lib::Fail("处理出错：" + std::string(message) + std::string(separator) + "回滚出错：" + rolled_back.error().text);
}

// The pushed rows: a JSON array, or null for none.
Lib::Result<nlohmann::json> ParseRows(const std::string& data) {
  nlohmann::json rows;
  try {
    rows = nlohmann::json::parse(data);
  } catch (const nlohmann::json::exception& e) {
    return Lib::Fail(e.what());
  }
  if (rows.is_null()) return nlohmann::json::array();
  if (!rows.is_array()) return Lib::Fail(std::string("json: cannot unmarshal ") + rows.type_name() + " into a list of rows");
  return rows;
}

// A string is its text, a number its fixed-point form with 8 decimals,
// anything else empty text.
std::string CellText(const nlohmann::json& cell) {
  if (cell.is_string()) return cell.get<std::string>();
  if (cell.is_number()) {
    // to_chars ignores the process locale, which a GTK process may set.
    char buffer[400];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, cell.get<double>(), std::chars_format::fixed, 8).ptr;
    return std::string(buffer, end);
  }
  return {};
}

}  // namespace

Lib::Status EditorSQL::RemotePostUpdateDB(const std::string& table, bool replace, const std::string& data) {
  std::vector<std::string> names;
  std::vector<std::string> types;
  {
    std::lock_guard lock(Mutex);
    if (auto begun = Lib::Exec(db, "BEGIN"); !begun) return begun;
    auto columns = Lib::ReadTableColumns(db, table);
    if (!columns) return Abandon(db, columns.error().text);
    if (columns->empty()) return Abandon(db, kNoColumns);
    if (auto committed = Lib::Exec(db, "COMMIT"); !committed) return Abandon(db, committed.error().text);
    for (auto& column : *columns) {
      names.push_back(std::move(column.name));
      types.push_back(std::move(column.type));
    }
  }

  // Parsed while the lock is free; nothing has changed yet if it fails.
  auto rows = ParseRows(data);
  if (!rows) return std::unexpected(rows.error());

  std::lock_guard lock(Mutex);
  if (auto begun = Lib::Exec(db, "BEGIN"); !begun) return begun;
  if (replace) {
    if (auto dropped = Lib::Exec(db, Lib::GenerateDropTableSQL(table)); !dropped)
      return Abandon(db, dropped.error().text);
    if (auto created = Lib::Exec(db, Lib::GenerateCreateTableSQL(table, names, types)); !created)
      return Abandon(db, created.error().text);
  }
  for (const auto& row : *rows) {
    if (!row.is_array()) return Abandon(db, kRowNotArray, "  ");
    std::vector<std::string> cells;
    cells.reserve(row.size());
    for (const auto& cell : row) cells.push_back(CellText(cell));
    if (cells.size() != names.size()) return Abandon(db, kCellCount, "  ");
    if (auto inserted = Lib::Exec(db, Lib::GenerateInsertSQL(table, names, types, cells)); !inserted)
      return Abandon(db, inserted.error().text);
  }
  if (auto committed = Lib::Exec(db, "COMMIT"); !committed) return Abandon(db, committed.error().text);
  return {};
}

}  // namespace Editor

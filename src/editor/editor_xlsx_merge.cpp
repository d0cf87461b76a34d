// UpdateDataToDB: fills existing sheet tables from an uploaded workbook.
#include <algorithm>
#include <cstdio>
#include <mutex>
#include <vector>

#include "editor/editor_xlsx.h"
#include "lib/sheet_row_insert.h"
#include "lib/sql_text.h"
#include "lib/sqlite_statement.h"
#include "lib/table_columns.h"

namespace Editor {

namespace {

// Rolls back and returns `error`, or the combined text when the rollback
// fails too.
Lib::Error RollbackWith(sqlite3* db, const std::string& message, const std::string& raw) {
  // When the rollback itself fails, the result holds the raw error together with the rollback's
  // error in place of `message`.
  if (auto st = Lib::Exec(db, "ROLLBACK"); !st) return {"处理出错：" + raw + " 回滚出错：" + st.error().text};
  return {message};
}

// Used once writes may have begun: a rollback error, if any, is appended to `error` after a space.
Lib::Error RollbackAfterWrite(sqlite3* db, const std::string& error) {
  if (auto st = Lib::Exec(db, "ROLLBACK"); !st) return {error + " " + st.error().text};
  return {error};
}

// The table's columns, read inside the transaction the caller began.
Lib::Result<std::vector<Lib::TableColumn>> ReadColumns(sqlite3* db, const std::string& table) {
  auto stmt = Lib::Statement::Prepare(db, "PRAGMA table_info(" + Lib::QuoteText(table) + ")");
  if (!stmt) return std::unexpected(RollbackWith(db, "获取表字段失败" + stmt.error().text, stmt.error().text));
  std::vector<Lib::TableColumn> columns;
  while (true) {
    auto row = stmt->Step();
    if (!row) return std::unexpected(RollbackWith(db, "sqlrows读取失败" + row.error().text, row.error().text));
    if (!*row) break;
    columns.push_back({stmt->Text(1), stmt->Text(2)});
  }
  if (columns.empty()) {
    const std::string none = "获取到数据库表字段数量：0";
    return std::unexpected(RollbackWith(db, none, none));
  }
  return columns;
}

}  // namespace

Lib::Status EditorXlsx::UpdateDataToDB(const std::map<std::string, std::string>& targets, EditorSQL& store,
                                       bool replace) {
  // All the work runs in this lambda so that every early return still passes through closeWorkbook
  // below.
  auto merge = [&]() -> Lib::Status {
    if (targets.empty()) return {};
    if (!workbook) return Lib::Fail("no workbook is open");
    const auto& sheets = workbook->SheetNames();
    if (sheets.empty()) return Lib::Fail("工作簿中没有工作表");
    for (const auto& [key, target_sheet] : targets) {
      std::size_t index = 0;
      // A single target ignores its sheet name and takes the first sheet. Only with several
      // targets is each name looked up, and a missing name stops the merge.
      if (targets.size() > 1) {
        auto found = std::find(sheets.begin(), sheets.end(), target_sheet);
        if (found == sheets.end()) return Lib::Fail("表名 " + target_sheet + " 在工作簿中找不到");
        index = static_cast<std::size_t>(found - sheets.begin());
      }
      const std::string& sheet = sheets[index];
      auto rows = workbook->Rows(index);
      if (!rows) return std::unexpected(rows.error());
      std::vector<std::string> header, cells;
      auto more = (*rows)->Next(header);
      if (!more) return std::unexpected(more.error());
      if (!*more) return Lib::Fail(sheet + " 没有检测到可用表头");
      for (std::string& text : header) text = Lib::SheetColumnName(text);

      // The whole sheet is read before the store's lock is taken: pushes and
      // queries of the display store wait only for the inserts.
      std::vector<std::vector<std::string>> table_rows;
      while (true) {
        more = (*rows)->Next(cells);
        if (!more) return std::unexpected(more.error());
        if (!*more) break;
        // Pads with empty cells or cuts each row to the header's width, so every row has one cell
        // per header cell.
        cells.resize(header.size());
        table_rows.push_back(std::move(cells));
        cells = {};
      }

      // The lock lasts until the end of this iteration and covers this sheet's whole transaction.
      auto db = store.Lock();
      if (auto st = Lib::Exec(db, "BEGIN"); !st) return st;
      // ReadColumns has already rolled back on its own failures, so its error is returned
      // unchanged.
      auto columns = ReadColumns(db, key);
      if (!columns) return std::unexpected(columns.error());
      auto fail = [&](const std::string& text) { return std::unexpected(RollbackAfterWrite(db, text)); };
      // With equal counts and every column found, each column maps to a distinct header cell.
      if (header.size() != columns->size()) return fail("数据字段数量和数据库表字段数量不一致");
      std::vector<std::string> names, types;
      std::vector<std::size_t> source;  // column j takes header cell source[j]
      for (const auto& column : *columns) {
        auto at = std::find(header.begin(), header.end(), column.name);
        if (at == header.end()) return fail(column.name + " 字段在表 " + sheet + " 中没有找到对应的列");
        names.push_back(column.name);
        types.push_back(column.type);
        source.push_back(static_cast<std::size_t>(at - header.begin()));
      }
      // Cells follow the header's order; the table's may differ.
      if (!std::ranges::is_sorted(source)) {
        // A sorted source is then the identity, so rows are permuted only when it is not. Example:
        // header [b, a] against columns [a, b] gives source [1, 0], and a row [x, y] becomes [y,
        // x].
        std::vector<std::string> reordered(source.size());
        for (auto& row : table_rows) {
          for (std::size_t j = 0; j < source.size(); ++j) reordered[j] = std::move(row[source[j]]);
          // After the swap, `reordered` holds the moved-from cells of the old row, and the next
          // row overwrites all of them.
          row.swap(reordered);
        }
      }
      if (replace) {
        // Replacing drops the table and recreates it with the same column names and types, inside
        // the transaction.
        if (auto st = Lib::Exec(db, Lib::GenerateDropTableSQL(key)); !st) return fail(st.error().text);
        if (auto st = Lib::Exec(db, Lib::GenerateCreateTableSQL(key, names, types)); !st) return fail(st.error().text);
      }
      auto insert = Lib::SheetRowInsert::Prepare(db, key, names, types);
      if (!insert) return fail(insert.error().text);
      if (auto st = insert->InsertAll(table_rows); !st) return fail(st.error().text);
      if (auto st = Lib::Exec(db, "COMMIT"); !st) return fail(st.error().text);
      // Each target commits on its own, so sheets merged before a later failure keep their rows;
      // the mark is set only after a successful commit.
      store.UpdateTimes.Mark(key);
    }
    return {};
  };
  Lib::Status result = merge();
  closeWorkbook();
  return result;
}

}  // namespace Editor

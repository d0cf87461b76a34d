// Pushed rows: a sheet table's rows appended or replaced from JSON, in one
// transaction, all or nothing. The table's columns come from the store and
// never change here; the catalogue is not touched.
#include <string_view>
#include <vector>

#include "editor/editor_sql.h"
#include "editor/pushed_rows.h"
#include "lib/sql_text.h"
#include "lib/sqlite_statement.h"

namespace Editor {

namespace {

constexpr std::string_view kNoColumns = "获取到数据库表字段数量：0";
constexpr std::string_view kRowNotArray = "行数据不是数组类型";
constexpr std::string_view kCellCount = "提交数据列数和数据库字段数量不一致";
constexpr std::size_t kCheckFirstBytes = 64 * 1024;

// Rolls back the open transaction and fails with `message`; when the
// rollback fails too, the text names both errors. The row messages carry
// two spaces before the second part, the others one.
std::unexpected<Lib::Error> Abandon(sqlite3* db, std::string_view message, std::string_view separator = " ") {
  auto rolled_back = Lib::Exec(db, "ROLLBACK");
  if (rolled_back) return Lib::Fail(std::string(message));
  return Lib::Fail("处理出错：" + std::string(message) + std::string(separator) + "回滚出错：" +
                   rolled_back.error().text);
}

}  // namespace

Lib::Status EditorSQL::RemotePostUpdateDB(const std::string& table, bool replace, const std::string& data) {
  // A large text is checked against the column count before any row is
  // built, so a push that cannot apply costs no more memory than its text.
  // Small ones skip that pass: their rows are small, and the checks below
  // give the same answers.
  if (data.size() > kCheckFirstBytes) {
    std::size_t columns = 0;
    {
      std::lock_guard lock(Mutex);
      auto sheet = push_statements_.Find(db, table);
      if (!sheet) return std::unexpected(sheet.error());
      if (*sheet == nullptr) return Lib::Fail(std::string(kNoColumns));
      columns = (*sheet)->names.size();
    }
    auto problem = CheckPushedRows(data, columns);
    if (!problem) return std::unexpected(problem.error());
    if (*problem == RowProblem::NotArray) return Lib::Fail(std::string(kRowNotArray));
    if (*problem == RowProblem::CellCount) return Lib::Fail(std::string(kCellCount));
  }
  // Converted before the lock is taken; a bad text is reported after the
  // column checks all the same.
  auto rows = ParsePushedRows(data);

  std::lock_guard lock(Mutex);
  if (auto begun = push_statements_.Begin(db); !begun) return begun;
  // Looked up again: after the check of a large text the table may have changed.
  auto sheet = push_statements_.Find(db, table);
  if (!sheet) return Abandon(db, sheet.error().text);
  if (*sheet == nullptr) return Abandon(db, kNoColumns);
  if (!rows) return Abandon(db, rows.error().text);
  const SheetTable& target = **sheet;
  if (replace) {
    // Recreated as it was, so the cached inserter stays right for it.
    if (auto dropped = Lib::Exec(db, Lib::GenerateDropTableSQL(table)); !dropped)
      return Abandon(db, dropped.error().text);
    if (auto created = Lib::Exec(db, Lib::GenerateCreateTableSQL(table, target.names, target.types)); !created)
      return Abandon(db, created.error().text);
  }
  std::vector<std::vector<std::string>> checked;
  checked.reserve(rows->size());
  for (auto& cells : *rows) {
    if (!cells) return Abandon(db, kRowNotArray, "  ");
    if (cells->size() != target.names.size()) return Abandon(db, kCellCount, "  ");
    checked.push_back(std::move(*cells));
  }
  if (auto inserted = (*sheet)->insert.InsertAll(checked); !inserted) return Abandon(db, inserted.error().text);
  if (auto committed = push_statements_.Commit(db); !committed) return Abandon(db, committed.error().text);
  UpdateTimes.Mark(table);
  return {};
}

}  // namespace Editor

#include "lib/sheet_row_insert.h"

#include <algorithm>

#include "lib/sql_text.h"

namespace Lib {

namespace {

// Rows per statement at most: beyond this the saving is gone, and SQLite
// limits the parameters of one statement.
constexpr std::size_t kBatchRows = 16;

}  // namespace

Result<SheetRowInsert> SheetRowInsert::Prepare(sqlite3* db, std::string_view table,
                                               const std::vector<std::string>& names,
                                               const std::vector<std::string>& types) {
  std::string sql = "INSERT INTO " + QuoteIdentifier(table) + " (";
  std::vector<Kind> kinds;
  kinds.reserve(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) sql += ", ";
    sql += QuoteIdentifier(names[i]);
    kinds.push_back(types[i] == "TEXT" ? Kind::Text : types[i] == "REAL" ? Kind::Real : Kind::Null);
  }
  sql += ") VALUES ";
  auto parameters = static_cast<std::size_t>(sqlite3_limit(db, SQLITE_LIMIT_VARIABLE_NUMBER, -1));
  std::size_t max_batch = std::clamp<std::size_t>(parameters / std::max<std::size_t>(names.size(), 1), 1, kBatchRows);
  SheetRowInsert insert(db, std::move(sql), std::move(kinds), max_batch);
  // Prepared now so that a table that does not fit fails here.
  if (auto single = insert.StatementFor(1); !single) return std::unexpected(single.error());
  return insert;
}

Result<Statement*> SheetRowInsert::StatementFor(std::size_t rows) {
  if (by_rows_.size() < rows) by_rows_.resize(rows);
  auto& kept = by_rows_[rows - 1];
  if (!kept) {
    std::string row = "(";
    for (std::size_t i = 0; i < kinds_.size(); ++i) row += i > 0 ? ", ?" : "?";
    row += ")";
    std::string sql = insert_into_ + row;
    for (std::size_t r = 1; r < rows; ++r) sql += ", " + row;
    auto statement = Statement::Prepare(db_, sql);
    if (!statement) return std::unexpected(statement.error());
    kept = std::make_unique<Statement>(std::move(*statement));
  }
  return kept.get();
}

Status SheetRowInsert::Run(Statement& statement, std::span<const std::vector<std::string>> rows) {
  int index = 1;
  for (const auto& values : rows) {
    for (std::size_t i = 0; i < kinds_.size(); ++i, ++index) {
      Status bound;
      if (kinds_[i] == Kind::Text) {
        bound = statement.BindUncopied(index, values[i]);
      } else if (auto number = kinds_[i] == Kind::Real ? ParseDouble(values[i]) : std::nullopt) {
        // A NaN binds as NULL.
        bound = statement.BindDouble(index, *number);
      } else {
        bound = statement.BindNull(index);
      }
      if (!bound) return bound;
    }
  }
  auto stepped = statement.Step();
  statement.Reset();
  if (!stepped) return std::unexpected(stepped.error());
  return {};
}

Status SheetRowInsert::Insert(const std::vector<std::string>& values) { return InsertAll({&values, 1}); }

Status SheetRowInsert::InsertAll(std::span<const std::vector<std::string>> rows) {
  while (!rows.empty()) {
    std::size_t count = std::min(rows.size(), max_batch_);
    auto statement = StatementFor(count);
    if (!statement) return std::unexpected(statement.error());
    if (auto inserted = Run(**statement, rows.first(count)); !inserted) return inserted;
    rows = rows.subspan(count);
  }
  return {};
}

}  // namespace Lib

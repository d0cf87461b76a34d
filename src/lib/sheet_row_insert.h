// Rows into a sheet table through prepared INSERTs with bound values: a
// long import or a burst of pushes compiles each statement once, and no
// cell text ever becomes SQL. No lock is taken: the caller holds the lock of
// the store whose handle it passes, for as long as the inserter lives.
#pragma once

#include <sqlite3.h>

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lib/result.h"
#include "lib/sqlite_statement.h"

namespace Lib {

class SheetRowInsert {
 public:
  // One type per name, as the table declares them.
  static Result<SheetRowInsert> Prepare(sqlite3* db, std::string_view table, const std::vector<std::string>& names,
                                        const std::vector<std::string>& types);

  // Inserts one row from at least one value per column (extra values are
  // ignored). A TEXT column stores the text; a REAL column the number when
  // the text converts (ConvertsToDouble), else NULL; any other type, also
  // "text" or "Real", stores NULL.
  Status Insert(const std::vector<std::string>& values);

  // Inserts rows in order, several to a statement (much cheaper for many
  // small rows); each row as Insert takes it.
  Status InsertAll(std::span<const std::vector<std::string>> rows);

 private:
  enum class Kind { Text, Real, Null };
  SheetRowInsert(sqlite3* db, std::string insert_into, std::vector<Kind> kinds, std::size_t max_batch)
      : db_(db), insert_into_(std::move(insert_into)), kinds_(std::move(kinds)), max_batch_(max_batch) {}

  // The statement for `rows` rows, prepared on first use.
  Result<Statement*> StatementFor(std::size_t rows);
  Status Run(Statement& statement, std::span<const std::vector<std::string>> rows);

  sqlite3* db_;
  std::string insert_into_;  // INSERT INTO "t" ("a", "b") VALUES
  std::vector<Kind> kinds_;
  std::size_t max_batch_;
  std::vector<std::unique_ptr<Statement>> by_rows_;  // [n - 1]: the statement for n rows
};

}  // namespace Lib

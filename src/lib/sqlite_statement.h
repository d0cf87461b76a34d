// Thin wrappers over the SQLite C interface that turn its result codes into
// Lib::Status values carrying SQLite's own message text. They take no lock:
// the caller holds the lock of the store whose handle it passes. A
// Statement belongs to one thread at a time and is finalized when it dies.
#pragma once

#include <sqlite3.h>

#include <functional>
#include <string>
#include <string_view>

#include "lib/result.h"

namespace Lib {

// Runs SQL text that returns no rows we need (one or more statements).
Status Exec(sqlite3* db, const std::string& sql);

class Statement {
 public:
  static Result<Statement> Prepare(sqlite3* db, std::string_view sql);

  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement();

  // Binds a text to parameter `index` (1-based); the text is copied.
  Status Bind(int index, std::string_view text);
  // The same without the copy: the text must stay as it is until Reset.
  Status BindUncopied(int index, std::string_view text);
  Status BindDouble(int index, double value);
  Status BindNull(int index);

  // Rewinds after a step and clears the bindings, so the statement can run
  // again with new ones.
  void Reset();

  // Advances to the next row: true when a row is ready, false when done.
  Result<bool> Step();

  // Steps through every remaining row, calling `visit` on each; stops at
  // the first error.
  Status EachRow(const std::function<void(const Statement&)>& visit);

  int ColumnCount() const;
  // Column `i` (0-based) of the current row as bytes; NULL gives "".
  std::string Text(int i) const;
  sqlite3_stmt* get() const { return stmt_; }

  // Finalizes now and reports an error that the last step left behind.
  Status Finish();

 private:
  Statement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}

  sqlite3* db_ = nullptr;
  sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace Lib

/*
 * Keeps prepared BEGIN, COMMIT and schema_version statements, and each sheet table's columns and
 * row inserter, for reuse across pushes. Find reads the schema version on every call and drops the
 * cached tables when it has changed. Clear discards everything, so the next calls prepare afresh.
 */
#include "editor/push_statements.h"

#include "lib/table_columns.h"

namespace Editor {

namespace {

// The kept statement, prepared on first use.
Lib::Result<Lib::Statement*> Kept(sqlite3* db, std::optional<Lib::Statement>& kept, const char* sql) {
  // Only the first call prepares; later calls ignore `db` and `sql` and reuse the statement
  // prepared on the first connection.
  if (!kept) {
    auto prepared = Lib::Statement::Prepare(db, sql);
    if (!prepared) return std::unexpected(prepared.error());
    kept = std::move(*prepared);
  }
  return &*kept;
}

// Runs a statement that returns no rows.
Lib::Status RunKept(sqlite3* db, std::optional<Lib::Statement>& kept, const char* sql) {
  auto statement = Kept(db, kept, sql);
  if (!statement) return std::unexpected(statement.error());
  // The statement is reset before its result is checked, so it can run again even after a failed
  // step.
  auto stepped = (*statement)->Step();
  (*statement)->Reset();
  if (!stepped) return std::unexpected(stepped.error());
  return {};
}

}  // namespace

Lib::Status PushStatements::Begin(sqlite3* db) { return RunKept(db, begin_, "BEGIN"); }

Lib::Status PushStatements::Commit(sqlite3* db) { return RunKept(db, commit_, "COMMIT"); }

Lib::Result<SheetTable*> PushStatements::Find(sqlite3* db, const std::string& table) {
  auto schema_version = Kept(db, schema_version_, "PRAGMA schema_version");
  if (!schema_version) return std::unexpected(schema_version.error());
  auto row = (*schema_version)->Step();
  // A missing row gives -1, the same value as the initial and cleared version.
  long long version = row && *row ? sqlite3_column_int64((*schema_version)->get(), 0) : -1;
  (*schema_version)->Reset();
  if (!row) return std::unexpected(row.error());
  // A changed schema may leave cached inserters and columns out of date, so every table entry is
  // dropped.
  if (version != version_) {
    tables_.clear();
    version_ = version;
  }

  if (auto found = tables_.find(table); found != tables_.end()) return &found->second;
  auto columns = Lib::ReadTableColumns(db, table);
  if (!columns) return std::unexpected(columns.error());
  // Tables without columns are not cached, so a later call looks them up again.
  if (columns->empty()) return nullptr;
  std::vector<std::string> names;
  std::vector<std::string> types;
  for (auto& column : *columns) {
    names.push_back(std::move(column.name));
    types.push_back(std::move(column.type));
  }
  auto insert = Lib::SheetRowInsert::Prepare(db, table, names, types);
  if (!insert) return std::unexpected(insert.error());
  auto [added, _] = tables_.emplace(table, SheetTable{std::move(names), std::move(types), std::move(*insert)});
  return &added->second;
}

void PushStatements::Clear() {
  tables_.clear();
  // The transaction statements are released too, so the next Begin and Commit prepare them again
  // on whatever connection they are given.
  begin_.reset();
  commit_.reset();
  schema_version_.reset();
  version_ = -1;
}

}  // namespace Editor

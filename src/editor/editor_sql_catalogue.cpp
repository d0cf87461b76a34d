// The sheet catalogue of a store: reads for the designer and the remote
// server, and removal of an import.
#include <vector>

#include "editor/editor_sql.h"
#include "lib/sql_text.h"
#include "lib/sqlite_statement.h"

namespace Editor {

namespace {

// Runs `sql` with `key` bound to ?1 and collects column 0 -> column 1 of
// every row into `into`. Returns whether any row came. The caller holds the lock.
Lib::Result<bool> CollectPairs(sqlite3* db, const char* sql, const std::string* key,
                               std::map<std::string, std::string>& into) {
  auto stmt = Lib::Statement::Prepare(db, sql);
  if (!stmt) return std::unexpected(stmt.error());
  if (key != nullptr)
    if (auto bound = stmt->Bind(1, *key); !bound) return std::unexpected(bound.error());
  bool any = false;
  auto read = stmt->EachRow([&](const Lib::Statement& row) {
    into[row.Text(0)] = row.Text(1);
    any = true;
  });
  if (!read) return std::unexpected(read.error());
  return any;
}

}  // namespace

Lib::Result<VOLUMEResultMap> EditorSQL::GetVOLUME() {
  std::lock_guard lock(Mutex);
  auto stmt = Lib::Statement::Prepare(db, "SELECT PriKey,FileName,SecKey,SheetName FROM 'VOLUME'");
  if (!stmt) return std::unexpected(stmt.error());
  VOLUMEResultMap catalogue;
  auto read = stmt->EachRow([&](const Lib::Statement& row) {
    VOLUMEResultStruct entry{row.Text(0), row.Text(1), row.Text(2), row.Text(3)};
    catalogue[entry.PriKey].push_back(std::move(entry));
  });
  if (!read) return std::unexpected(read.error());
  return catalogue;
}

Lib::Result<std::map<std::string, std::string>> EditorSQL::GetVOLUMEInfoByKey(const std::string& key) {
  std::lock_guard lock(Mutex);
  std::map<std::string, std::string> sheets;
  auto read = CollectPairs(db, "SELECT SecKey,SheetName FROM 'VOLUME' WHERE PriKey=?1 OR SecKey=?1", &key, sheets);
  if (!read) return std::unexpected(read.error());
  return sheets;
}

Lib::Status EditorSQL::importNames(std::map<std::string, std::string>& into) {
  std::lock_guard lock(Mutex);
  auto read = CollectPairs(db, "SELECT DISTINCT PriKey,FileName FROM 'VOLUME'", nullptr, into);
  if (!read) return std::unexpected(read.error());
  return {};
}

Lib::Result<bool> EditorSQL::sheetNames(const std::string& pri_key, std::map<std::string, std::string>& into) {
  std::lock_guard lock(Mutex);
  return CollectPairs(db, "SELECT DISTINCT SecKey,SheetName FROM 'VOLUME' WHERE PriKey=?1", &pri_key, into);
}

Lib::Result<std::vector<Lib::TableColumn>> EditorSQL::tableColumns(const std::string& table) {
  std::lock_guard lock(Mutex);
  return Lib::ReadTableColumns(db, table);
}

Lib::Status EditorSQL::deleteImport(const std::string& pri_key) {
  std::vector<std::string> sheets;
  {
    std::lock_guard lock(Mutex);
    auto stmt = Lib::Statement::Prepare(db, "SELECT SecKey FROM 'VOLUME' WHERE PriKey=?1");
    if (!stmt) return std::unexpected(stmt.error());
    if (auto bound = stmt->Bind(1, pri_key); !bound) return bound;
    auto read = stmt->EachRow([&](const Lib::Statement& row) { sheets.push_back(row.Text(0)); });
    if (!read) return read;
  }
  // A sheet table that is already gone must not keep its catalogue rows alive.
  for (const auto& sheet : sheets) {
    std::lock_guard lock(Mutex);
    if (auto dropped = Lib::Exec(db, Lib::GenerateDropTableSQL(sheet)); !dropped) return dropped;
  }
  std::lock_guard lock(Mutex);
  auto stmt = Lib::Statement::Prepare(db, "DELETE FROM 'VOLUME' WHERE PriKey=?1");
  if (!stmt) return std::unexpected(stmt.error());
  if (auto bound = stmt->Bind(1, pri_key); !bound) return bound;
  auto done = stmt->Step();
  if (!done) return std::unexpected(done.error());
  // Give the dropped tables' pages back (a no-op for a store restored from
  // an image saved without incremental vacuum).
  return Lib::Exec(db, "PRAGMA incremental_vacuum");
}

}  // namespace Editor

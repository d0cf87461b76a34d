#include "editor/editor_sql.h"

#include <vector>

#include "lib/db_backup.h"
#include "lib/sql_text.h"
#include "lib/sqlite_statement.h"

namespace Editor {

namespace {

constexpr const char* kCreateMedia =
    "CREATE TABLE IF NOT EXISTS \"MEDIA\" (\n\t\t\"ViewID\"\tTEXT NOT NULL,\n\t\t\"ComID\"\tTEXT NOT NULL,\n\t\t"
    "\"Name\"\tTEXT NOT NULL,\n\t\t\"Data\"\tBLOB NOT NULL,\n\t\tPRIMARY KEY(\"ViewID\",\"ComID\")\n\t);";
constexpr const char* kCreateVolume =
    "CREATE TABLE IF NOT EXISTS \"VOLUME\" (\n\t\t\"PriKey\"\tTEXT NOT NULL,\n\t\t\"FileName\"\tTEXT NOT NULL,\n\t\t"
    "\"SecKey\"\tTEXT NOT NULL,\n\t\t\"SheetName\"\tBLOB NOT NULL,\n\t\tPRIMARY KEY(\"PriKey\",\"SecKey\")\n\t);";

constexpr const char* kNotAStoreImage = "数据库文件缺少MEDIA或VOLUME表";

// How many of the tables MEDIA and VOLUME a database holds.
Lib::Result<int> StoreTables(sqlite3* db) {
  auto stmt = Lib::Statement::Prepare(
      db, "SELECT count(*) FROM sqlite_schema WHERE type='table' AND name IN ('MEDIA','VOLUME')");
  if (!stmt) return std::unexpected(stmt.error());
  int count = 0;
  auto read = stmt->EachRow([&](const Lib::Statement& row) { count = sqlite3_column_int(row.get(), 0); });
  if (!read) return std::unexpected(read.error());
  return count;
}

// The sheet keys of the catalogue; the caller holds the store's lock.
Lib::Result<std::vector<std::string>> cataloguedSheets(sqlite3* db) {
  auto stmt = Lib::Statement::Prepare(db, "SELECT SecKey FROM 'VOLUME'");
  if (!stmt) return std::unexpected(stmt.error());
  std::vector<std::string> values;
  auto read = stmt->EachRow([&](const Lib::Statement& row) { values.push_back(row.Text(0)); });
  if (!read) return std::unexpected(read.error());
  return values;
}

}  // namespace

Lib::Result<Lib::OpenedImage> OpenStoreImage(std::string_view image) {
  auto opened = Lib::OpenedImage::Open(image);
  if (!opened) return opened;
  // An image must hold the store's own tables: SQLite reads empty bytes as
  // an empty database, and copying that in would leave a store that not
  // even Clear can mend.
  auto tables = StoreTables(opened->db());
  if (!tables) return std::unexpected(tables.error());
  if (*tables != 2) return Lib::Fail(kNotAStoreImage);
  return opened;
}

EditorSQL::~EditorSQL() {
  push_statements_.Clear();
  sqlite3_close_v2(db);
}

Lib::Result<std::shared_ptr<EditorSQL>> NewSQL() {
  auto store = std::make_shared<EditorSQL>();
  if (sqlite3_open_v2(":memory:", &store->db, Lib::kStoreOpenFlags, nullptr) != SQLITE_OK)
    return Lib::Fail(sqlite3_errmsg(store->db));
  // Sorts and vacuums that outgrow the cache must not spill the store's
  // rows into temporary files.
  if (auto status = Lib::Exec(store->db, "PRAGMA temp_store=MEMORY"); !status) return std::unexpected(status.error());
  // A double-quoted name that matches no column must be an error, not
  // silently read as a text literal: every data name is double-quoted.
  sqlite3_db_config(store->db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
  sqlite3_db_config(store->db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
  // Pages of dropped tables can be handed back (deleteImport): in memory,
  // free pages would otherwise stay allocated for the rest of the run.
  // Set before the first table, as SQLite requires.
  if (auto status = Lib::Exec(store->db, "PRAGMA auto_vacuum = INCREMENTAL"); !status)
    return std::unexpected(status.error());
  for (const char* schema : {kCreateMedia, kCreateVolume})
    if (auto status = Lib::Exec(store->db, schema); !status) return std::unexpected(status.error());
  return store;
}

EditorSQL::LockedConnection EditorSQL::Lock() { return LockedConnection(std::unique_lock(Mutex), db); }

std::optional<EditorSQL::LockedConnection> EditorSQL::TryLock() {
  std::unique_lock lock(Mutex, std::try_to_lock);
  if (!lock) return std::nullopt;
  return LockedConnection(std::move(lock), db);
}

Lib::Result<Lib::DatabaseImage> EditorSQL::Backup() {
  std::lock_guard lock(Mutex);
  return Lib::BackupDatabase(db);
}

Lib::Status EditorSQL::Restore(std::string_view image) {
  // The image is opened and checked before the lock is taken: other users
  // of the store wait only for the copy itself.
  auto opened = OpenStoreImage(image);
  if (!opened) return std::unexpected(opened.error());
  return Restore(*opened);
}

Lib::Status EditorSQL::Restore(const Lib::OpenedImage& image) {
  std::lock_guard lock(Mutex);
  push_statements_.Clear();
  if (auto restored = Lib::RestoreDatabase(image, db); !restored) return restored;
  // The image was checked before: its catalogue reads.
  UpdateTimes.ResetTo(cataloguedSheets(db).value_or(std::vector<std::string>{}));
  return {};
}

Lib::Status EditorSQL::Clear() {
  std::lock_guard lock(Mutex);
  auto keys = cataloguedSheets(db);
  if (!keys) return std::unexpected(keys.error());
  // A catalogued table that is already gone must not block a new project.
  for (const auto& key : *keys)
    if (auto dropped = Lib::Exec(db, Lib::GenerateDropTableSQL(key)); !dropped) return dropped;
  if (auto status = Lib::Exec(db, "DELETE FROM 'MEDIA'"); !status) return status;
  if (auto status = Lib::Exec(db, "DELETE FROM 'VOLUME'"); !status) return status;
  UpdateTimes.ResetTo({});
  return {};
}

}  // namespace Editor

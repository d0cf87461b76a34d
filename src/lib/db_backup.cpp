#include "lib/db_backup.h"

#include "lib/sqlite_statement.h"
#include "lib/temp_file.h"

namespace Lib {

namespace {

// All pages in one step; an error of the step is reported by the finish.
Status CopyMain(sqlite3* from, sqlite3* to) {
  sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
  if (backup == nullptr) return Fail(sqlite3_errmsg(to));
  sqlite3_backup_step(backup, -1);
  if (sqlite3_backup_finish(backup) != SQLITE_OK) return Fail(sqlite3_errmsg(to));
  return {};
}

// Closes a connection on every way out of the scope.
struct Connection {
  sqlite3* db = nullptr;
  ~Connection() { sqlite3_close_v2(db); }
};

}  // namespace

Result<std::string> BackupDatabase(sqlite3* db) {
  auto path = CreateTempFile(kTempDatabasePrefix);
  if (!path) return path;
  Connection dest;
  if (sqlite3_open(path->c_str(), &dest.db) != SQLITE_OK) return Fail(sqlite3_errmsg(dest.db));
  if (auto copied = CopyMain(db, dest.db); !copied) return std::unexpected(copied.error());
  if (auto vacuumed = Exec(dest.db, "VACUUM"); !vacuumed) return std::unexpected(vacuumed.error());
  return path;
}

Status RestoreDatabase(const std::string& path, sqlite3* dest) {
  Connection source;
  if (sqlite3_open_v2(path.c_str(), &source.db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
    return Fail(sqlite3_errmsg(source.db));
  return CopyMain(source.db, dest);
}

}  // namespace Lib

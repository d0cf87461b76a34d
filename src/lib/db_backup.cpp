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
  // One write of the vacuumed pages, where a page copy followed by VACUUM
  // would write the database three times and journal it once more.
  auto vacuum = Statement::Prepare(db, "VACUUM INTO ?1");
  if (!vacuum) return std::unexpected(vacuum.error());
  if (auto bound = vacuum->Bind(1, *path); !bound) return std::unexpected(bound.error());
  if (auto done = vacuum->Step(); !done) return std::unexpected(done.error());
  if (auto finished = vacuum->Finish(); !finished) return std::unexpected(finished.error());
  return path;
}

Status RestoreDatabase(const std::string& path, sqlite3* dest) {
  Connection source;
  if (sqlite3_open_v2(path.c_str(), &source.db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
    return Fail(sqlite3_errmsg(source.db));
  return CopyMain(source.db, dest);
}

}  // namespace Lib

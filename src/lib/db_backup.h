// Copies between an open SQLite database and a database file: out with
// VACUUM INTO, in through SQLite's online backup interface. No lock is taken here: the caller holds
// the lock of the store whose handle it passes.
#pragma once

#include <sqlite3.h>

#include <string>

#include "lib/result.h"

namespace Lib {

// Prefix of the temporary database files; random digits follow it.
inline constexpr const char* kTempDatabasePrefix = "QOV-";

// Writes the "main" database of `db`, vacuumed, into a new temporary
// database file and returns its path. The file stays on every path.
Result<std::string> BackupDatabase(sqlite3* db);

// Replaces the "main" database of `dest` with that of the database file at
// `path`. The copy is one transaction of `dest`: on failure (for instance a
// file that is not a database) `dest` is unchanged.
Status RestoreDatabase(const std::string& path, sqlite3* dest);

}  // namespace Lib

// Database images in memory: a store's "main" database written out with
// VACUUM INTO a private in-memory database and serialised, and an image
// opened read-only from memory and copied into a store through SQLite's
// online backup interface. No clear-text copy of a store ever reaches the
// disk. No lock is taken here: the caller holds the lock of the store whose
// handle it passes.
#pragma once

#include <sqlite3.h>

#include <cstddef>
#include <memory>
#include <string_view>

#include "lib/result.h"

namespace Lib {

// Prefix of the temporary database files that earlier versions left in the
// temporary folder; random digits follow it. Only swept away now.
inline constexpr const char* kTempDatabasePrefix = "QOV-";

// Open flags of a store's connection: VACUUM INTO reads its target as a URI
// only when the source was opened with SQLITE_OPEN_URI.
inline constexpr int kStoreOpenFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI;

// The bytes of an SQLite database file, held in memory SQLite allocated.
class DatabaseImage {
 public:
  std::string_view bytes() const {
    return {reinterpret_cast<const char*>(data_.get()), static_cast<std::size_t>(size_)};
  }

 private:
  friend Result<DatabaseImage> BackupDatabase(sqlite3* db);
  struct Free {
    void operator()(unsigned char* p) const { sqlite3_free(p); }
  };
  std::unique_ptr<unsigned char, Free> data_;
  sqlite3_int64 size_ = 0;
};

// The "main" database of `db`, vacuumed. `db` must have been opened with
// kStoreOpenFlags.
Result<DatabaseImage> BackupDatabase(sqlite3* db);

// An image opened read-only in memory, straight from the caller's bytes,
// which must outlive it.
class OpenedImage {
 public:
  static Result<OpenedImage> Open(std::string_view bytes);
  sqlite3* db() const { return db_.get(); }

 private:
  struct Close {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
  };
  std::unique_ptr<sqlite3, Close> db_;
};

// Replaces the "main" database of `dest` with that of `image`. The copy is
// one transaction of `dest`: on failure `dest` is unchanged.
Status RestoreDatabase(const OpenedImage& image, sqlite3* dest);

}  // namespace Lib

// A store: one private in-memory SQLite database (opened as ":memory:") on
// one connection, with the lock that serialises every use of it. The
// program owns two, the editor store and the display store, for the whole
// run.
//
// Thread-safety: `Mutex` is a plain, non-reentrant lock. Whoever uses `db`
// directly holds `Mutex` for the whole statement sequence (reading every
// row, finishing every transaction) and releases it on every path. The
// member operations below take the lock themselves; call them without it.
#pragma once

#include <sqlite3.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "lib/result.h"

namespace Editor {

class EditorSQL {
 public:
  EditorSQL() = default;
  EditorSQL(const EditorSQL&) = delete;
  EditorSQL& operator=(const EditorSQL&) = delete;
  ~EditorSQL();

  sqlite3* db = nullptr;
  std::mutex Mutex;

  // Writes the store to a new temporary database file ("QOV-" and digits)
  // and returns its path. The file is the database image of the store.
  Lib::Result<std::string> Backup();

  // Replaces the whole content of the store with a database image. An image
  // that SQLite cannot read leaves the store unchanged.
  Lib::Status Restore(std::string_view image);

  // Drops every catalogued sheet table and empties MEDIA and VOLUME.
  Lib::Status Clear();
};

// Opens a new store holding the empty MEDIA and VOLUME tables.
Lib::Result<std::shared_ptr<EditorSQL>> NewSQL();

}  // namespace Editor

// A store: one private in-memory SQLite database (opened as ":memory:") on
// one connection, with the lock that serialises every use of it. The
// program owns two, the editor store and the display store, for the whole
// run.
//
// Thread-safety: the store's lock is a plain, non-reentrant one. The member
// operations below take it themselves; call them without it. Code outside
// the store reaches the connection only through Lock(), for the whole
// statement sequence (reading every row, finishing every transaction).
#pragma once

#include <sqlite3.h>

#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/catalogue_records.h"
#include "editor/push_statements.h"
#include "editor/sheet_update_times.h"
#include "lib/db_backup.h"
#include "lib/result.h"
#include "lib/table_columns.h"

namespace Editor {

class EditorSQL {
 public:
  EditorSQL() = default;
  EditorSQL(const EditorSQL&) = delete;
  EditorSQL& operator=(const EditorSQL&) = delete;
  ~EditorSQL();

  // The store's connection, with the store's lock held for as long as this
  // lives. It converts to the handle SQLite's calls take.
  class LockedConnection {
   public:
    sqlite3* get() const { return db_; }
    operator sqlite3*() const { return db_; }

   private:
    friend class EditorSQL;
    LockedConnection(std::unique_lock<std::mutex> lock, sqlite3* db) : lock_(std::move(lock)), db_(db) {}
    std::unique_lock<std::mutex> lock_;
    sqlite3* db_;
  };
  // Waits for the lock.
  LockedConnection Lock();
  // The connection when nobody holds the lock now.
  std::optional<LockedConnection> TryLock();

  // Set by the operations below that replace sheet data (a push, a restore)
  // and by whoever else writes sheet rows (a workbook upload); own lock.
  SheetUpdateTimes UpdateTimes;

  // The database image of the store, in memory.
  Lib::Result<Lib::DatabaseImage> Backup();

  // Replaces the whole content of the store with a database image. An image
  // that SQLite cannot read leaves the store unchanged. Every catalogued
  // sheet counts as updated now.
  Lib::Status Restore(std::string_view image);
  // The same with an image already opened and checked by OpenStoreImage.
  Lib::Status Restore(const Lib::OpenedImage& image);

  // Drops every catalogued sheet table and empties MEDIA and VOLUME.
  Lib::Status Clear();

  // Appends rows to a sheet table, or replaces its rows (`replace`), from
  // pushed JSON rows (an array of arrays of cells); all or nothing.
  Lib::Status RemotePostUpdateDB(const std::string& table, bool replace, const std::string& data);

  // The catalogue grouped by import key.
  Lib::Result<VOLUMEResultMap> GetVOLUME();

  // SecKey -> SheetName of the catalogue rows whose PriKey or SecKey is `key`.
  Lib::Result<std::map<std::string, std::string>> GetVOLUMEInfoByKey(const std::string& key);

  // --- steps of the designer's data operations --------------------------------
  // The map fillers add entries to `into`; on an error the entries read so
  // far stay there.

  // PriKey -> FileName of every import.
  Lib::Status importNames(std::map<std::string, std::string>& into);
  // SecKey -> SheetName of the sheets of one import; false when it has none.
  Lib::Result<bool> sheetNames(const std::string& pri_key, std::map<std::string, std::string>& into);
  // Declared columns of any table of the store; none when there is no such table.
  Lib::Result<std::vector<Lib::TableColumn>> tableColumns(const std::string& table);
  // Drops the sheet tables of an import (those already gone are skipped),
  // removes its catalogue rows and frees the tables' pages. The lock is
  // taken per statement.
  Lib::Status deleteImport(const std::string& pri_key);
  // The listed columns of a sheet table, all rows in stored order.
  Lib::Result<std::vector<std::vector<nlohmann::json>>> queryFields(const std::string& table,
                                                                    const std::vector<std::string>& fields);

 private:
  friend Lib::Result<std::shared_ptr<EditorSQL>> NewSQL();

  sqlite3* db = nullptr;
  std::mutex Mutex;
  PushStatements push_statements_;  // guarded by Mutex
};

// Opens a new store holding the empty MEDIA and VOLUME tables.
Lib::Result<std::shared_ptr<EditorSQL>> NewSQL();

// Opens a database image and checks that it holds a store's tables, so a
// caller can check everything it reads before it changes anything.
Lib::Result<Lib::OpenedImage> OpenStoreImage(std::string_view image);

}  // namespace Editor

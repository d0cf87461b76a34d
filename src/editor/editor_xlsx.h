// The importer of one workbook: opens an .xlsx file, copies every sheet into
// a store as a sheet table with a catalogue row (import), or fills existing
// sheet tables from the workbook's sheets (merge of an uploaded workbook).
//
// An EditorXlsx lives for one import or merge and belongs to one thread.
// CopyDataToDB runs under the lock its caller holds; UpdateDataToDB takes
// the store's lock itself. Both close the workbook before they return.
#pragma once

#include <sqlite3.h>

#include <map>
#include <memory>
#include <string>

#include "editor/editor_sql.h"
#include "lib/result.h"
#include "platform/workbook_reader.h"

namespace Editor {

class EditorXlsx {
 public:
  std::unique_ptr<Platform::Workbook> workbook;
  std::string name;  // file name without any ".xlsx"
  std::string kind;  // "xlsx"

  // Refuses paths whose extension is not exactly ".xlsx".
  Lib::Status Open(const std::string& path);

  // Imports every sheet, in workbook order, with fresh keys; stops at the
  // first sheet that fails. The caller holds the store's lock.
  Lib::Status CopyDataToDB(sqlite3* db);

  // Fills the tables named by `targets` (sheet key -> sheet name) from the
  // workbook: one target takes the first sheet, several take the sheets of
  // their names. `replace` drops the old rows; otherwise rows are appended.
  // Header cells are matched to the table's columns by name.
  Lib::Status UpdateDataToDB(const std::map<std::string, std::string>& targets, EditorSQL& store, bool replace);

  // One sheet into a new table `sec_key` plus its catalogue row.
  Lib::Status createCopy(const std::string& pri_key, const std::string& file_name, const std::string& sec_key,
                         const std::string& sheet_name, sqlite3* db);

  // Writes (remove = false) or deletes (remove = true) a VOLUME row.
  Lib::Status updateVOLUME(const std::string& pri_key, const std::string& file_name, const std::string& sec_key,
                           const std::string& sheet_name, sqlite3* db, bool remove);

 private:
  // Closing errors do not change an operation's result; they are printed.
  void closeWorkbook();
};

}  // namespace Editor

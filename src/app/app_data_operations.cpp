// The designer's data catalogue operations: list imports, sheets and
// fields, delete an import, and read bound columns from either store.
// Failures are values in each operation's result; nothing throws.
#include <map>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/operation_answers.h"
#include "platform/free_memory.h"

namespace app {

Lib::Result<std::map<std::string, std::string>> App::GetVOLUME(const std::string& key) {
  auto store = memsql_;
  if (!store) return Lib::NotReady(kNoStore);
  std::map<std::string, std::string> result;
  if (key.empty()) {
    if (auto listed = store->importNames(result); !listed) return std::unexpected(listed.error());
    return result;
  }
  auto sheets = store->sheetNames(key, result);
  if (!sheets) return std::unexpected(sheets.error());
  if (*sheets) return result;
  // Not an import key: list the fields of the table it names, if any.
  auto columns = store->tableColumns(key);
  if (!columns) return std::unexpected(columns.error());
  for (const auto& column : *columns) result[column.name] = column.name + " " + column.type;
  return result;
}

Lib::Status App::DeleteVOLUME(const std::string& key) {
  auto store = memsql_;
  if (!store) return Lib::NotReady(kNoStore);
  auto deleted = store->deleteImport(key);
  Platform::ReleaseFreeMemory();  // the dropped tables' pages and journal
  return deleted;
}

Lib::Result<Editor::QueryBySheetAndFieldResult> App::QueryBySheetAndField(const std::string& sheet,
                                                                          const std::vector<std::string>& fields,
                                                                          bool display) {
  auto store = display ? displaysql_ : memsql_;
  if (!store) return Lib::NotReady(kNoStore);
  if (fields.empty()) return Lib::InvalidArgument("field_key empty");
  auto rows = store->queryFields(sheet, fields);
  if (!rows) return std::unexpected(rows.error());
  if (rows->empty()) return Editor::QueryBySheetAndFieldResult{std::nullopt};
  return Editor::QueryBySheetAndFieldResult{std::move(*rows)};
}

}  // namespace app

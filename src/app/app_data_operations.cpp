// The designer's data catalogue operations: list imports, sheets and
// fields, delete an import, and read bound columns from either store.
// Failures are values in each operation's result; nothing throws.
#include <map>
#include <string>
#include <vector>

#include "app/app.h"
#include "platform/free_memory.h"

namespace app {

namespace {

// Only after a failed start-up is a store missing.
constexpr const char* kNoStore = "数据库未初始化";

}  // namespace

std::map<std::string, std::string> App::GetVOLUME(const std::string& key) {
  std::map<std::string, std::string> result{{"Error", ""}};
  auto store = memsql_;
  if (!store) {
    result["Error"] = kNoStore;
    return result;
  }
  auto fail = [&](const Lib::Error& error) {
    result["Error"] = error.text;
    return result;
  };
  if (key.empty()) {
    if (auto listed = store->importNames(result); !listed) return fail(listed.error());
    return result;
  }
  auto sheets = store->sheetNames(key, result);
  if (!sheets) return fail(sheets.error());
  if (*sheets) return result;
  // Not an import key: list the fields of the table it names, if any.
  auto columns = store->tableColumns(key);
  if (!columns) return fail(columns.error());
  for (const auto& column : *columns) result[column.name] = column.name + " " + column.type;
  return result;
}

std::string App::DeleteVOLUME(const std::string& key) {
  auto store = memsql_;
  if (!store) return kNoStore;
  auto deleted = store->deleteImport(key);
  Platform::ReleaseFreeMemory();  // the dropped tables' pages and journal
  if (!deleted) return deleted.error().text;
  return "";
}

Editor::QueryBySheetAndFieldResult App::QueryBySheetAndField(const std::string& sheet,
                                                             const std::vector<std::string>& fields, bool display) {
  auto store = display ? displaysql_ : memsql_;
  if (!store) return {kNoStore, std::nullopt};
  if (fields.empty()) return {"field_key empty", std::nullopt};
  auto rows = store->queryFields(sheet, fields);
  if (!rows) return {rows.error().text, std::nullopt};
  if (rows->empty()) return {"", std::nullopt};
  return {"", std::move(*rows)};
}

}  // namespace app

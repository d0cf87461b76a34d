#include "editor/catalogue_records.h"

namespace Editor {

void to_json(nlohmann::json& j, const VOLUMEResultStruct& row) {
  j = nlohmann::json{
      {"PriKey", row.PriKey}, {"FileName", row.FileName}, {"SecKey", row.SecKey}, {"SheetName", row.SheetName}};
}

void to_json(nlohmann::json& j, const QueryBySheetAndFieldResult& result) {
  j = nlohmann::json{{"data", nullptr}};
  if (result.Data) j["data"] = *result.Data;
}

}  // namespace Editor

// Records of the sheet catalogue and of column queries as they cross the
// bridge and the remote server, with their JSON forms. Plain values.
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace Editor {

// One row of VOLUME.
struct VOLUMEResultStruct {
  std::string PriKey;
  std::string FileName;
  std::string SecKey;
  std::string SheetName;
};

// Import key -> its catalogue rows in catalogue order; as JSON an object
// with the keys in ascending order.
using VOLUMEResultMap = std::map<std::string, std::vector<VOLUMEResultStruct>>;

// Selected cells: texts, numbers or null, one list per row.
struct QueryBySheetAndFieldResult {
  std::optional<std::vector<std::vector<nlohmann::json>>> Data;  // null when no row was read
};

void to_json(nlohmann::json& j, const VOLUMEResultStruct& row);
void to_json(nlohmann::json& j, const QueryBySheetAndFieldResult& result);

}  // namespace Editor

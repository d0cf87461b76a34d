// What importing a view code file hands to the page; its "Error" member is
// added by the answer.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace app {

struct ImportViewCodeResult {
  std::string ObjData;  // the view document text
  std::string DocInfo;  // the document information text
};

inline void to_json(nlohmann::json& j, const ImportViewCodeResult& r) {
  j = nlohmann::json{{"ObjData", r.ObjData}, {"DocInfo", r.DocInfo}};
}

}  // namespace app

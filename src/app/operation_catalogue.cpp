#include "app/operation_catalogue.h"

namespace app {

const OperationCatalogue& OperationCatalogue::Instance() {
  static const OperationCatalogue catalogue;
  return catalogue;
}

OperationCatalogue::OperationCatalogue() {
  Add("CheckMapAPILoaded", &App::CheckMapAPILoaded);
  Add("DeleteVOLUME", &App::DeleteVOLUME);
  Add("GetSQL", &App::GetSQL);
  Add("GetSocketPort", &App::GetSocketPort);
  Add("GetSocketToken", &App::GetSocketToken);
  Add("GetVOLUME", &App::GetVOLUME);
  Add("Greet", &App::Greet);
  Add("QueryBySheetAndField", &App::QueryBySheetAndField);
  Add("SendFileToFront", &App::SendFileToFront);
  Add("SetupAppMode", &App::SetupAppMode);
  Add("UIEmitComponentsData", &App::UIEmitComponentsData);
  // project, file and media operations
  Add("AppUIWriteFile", &App::AppUIWriteFile);
  Add("FetchImgToBase64", &App::FetchImgToBase64);
  Add("FetchImgToBase64Local", &App::FetchImgToBase64Local);
  Add("NewImg", &App::NewImg);
  Add("OpenFile", &App::OpenFile);
  Add("OpenFileDialog", &App::OpenFileDialog);
  Add("ReqestExportViewCode", &App::ReqestExportViewCode);
  Add("ReqestImportViewCode", &App::ReqestImportViewCode);
  Add("ReqestNewProject", &App::ReqestNewProject);
  Add("ReqestOpenProjectData", &App::ReqestOpenProjectData);
  Add("ReqestSaveViewCode", &App::ReqestSaveViewCode);
  Add("RequestSavePath", &App::RequestSavePath);
  Add("RequestSaveProject", &App::RequestSaveProject);
  Add("RequestViewCodeInfo", &App::RequestViewCodeInfo);
  Add("SelectFileDialog", &App::SelectFileDialog);
  Add("WriteToCache", &App::WriteToCache);
}

Lib::Result<nlohmann::json> OperationCatalogue::Call(App& app, const std::string& name,
                                                     const nlohmann::json& args) const {
  auto it = operations_.find(name);
  if (it == operations_.end()) return Lib::Fail("no operation named " + name);
  if (!args.is_array()) return Lib::Fail(name + ": arguments must be a list");
  const Operation& op = it->second;
  if (!op.variadic && args.size() != op.arg_types.size())
    return Lib::Fail(name + ": expects " + std::to_string(op.arg_types.size()) + " argument(s), got " +
                     std::to_string(args.size()));
  return op.invoke(app, args);
}

nlohmann::json OperationCatalogue::Describe() const {
  nlohmann::json list = nlohmann::json::array();
  for (const auto& [name, op] : operations_) list.push_back({{"name", name}, {"args", op.arg_types}});
  return list;
}

}  // namespace app

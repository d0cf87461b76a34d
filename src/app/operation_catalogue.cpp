#include "app/operation_catalogue.h"

#include <exception>

namespace app {

const OperationCatalogue& OperationCatalogue::Instance() {
  static const OperationCatalogue catalogue;
  return catalogue;
}

OperationCatalogue::OperationCatalogue() {
  Add("AppUIWriteFile", &App::AppUIWriteFile, AnswerShape::ErrorText);
  Add("CheckMapAPILoaded", &App::CheckMapAPILoaded);
  Add("CheckUpdate", &App::CheckUpdate, AnswerShape::ErrorText);
  Add("DeleteVOLUME", &App::DeleteVOLUME, AnswerShape::BareText);
  Add("FetchImgToBase64", &App::FetchImgToBase64, AnswerShape::ShoutedText);
  Add("FetchImgToBase64Local", &App::FetchImgToBase64Local);
  Add("GetSQL", &App::GetSQL);
  Add("GetSheetUpdateAges", &App::GetSheetUpdateAges);
  Add("GetSocketPort", &App::GetSocketPort);
  Add("GetSocketToken", &App::GetSocketToken);
  Add("GetVOLUME", &App::GetVOLUME, AnswerShape::ErrorRecord);
  Add("Greet", &App::Greet);
  Add("ImportDataToDB", &App::ImportDataToDB, AnswerShape::ErrorText);
  Add("KMLReplaceString", &App::KMLReplaceString);
  Add("NewImg", &App::NewImg, AnswerShape::BareText);
  Add("OpenFile", &App::OpenFile, AnswerShape::BareText);
  Add("OpenFileDialog", &App::OpenFileDialog, AnswerShape::ErrorText);
  Add("QueryBySheetAndField", &App::QueryBySheetAndField, AnswerShape::LowercaseErrorRecord);
  Add("ReadKmlFile", &App::ReadKmlFile, AnswerShape::ErrorRecord);
  Add("ReadLicense", &App::ReadLicense, AnswerShape::BareText);
  Add("RegisterUI", &App::RegisterUI);
  Add("RememberKioskPage", &App::RememberKioskPage, AnswerShape::ErrorText);
  Add("ReqestExportViewCode", &App::ReqestExportViewCode, AnswerShape::ErrorText);
  Add("ReqestImportViewCode", &App::ReqestImportViewCode, AnswerShape::ErrorRecord);
  Add("ReqestNewProject", &App::ReqestNewProject, AnswerShape::BareText);
  Add("ReqestOpenProjectData", &App::ReqestOpenProjectData, AnswerShape::ErrorText);
  Add("ReqestResetRemoteSession", &App::ReqestResetRemoteSession);
  Add("ReqestResetRemoteSessionPasswd", &App::ReqestResetRemoteSessionPasswd, AnswerShape::ErrorText);
  Add("ReqestResetRemoteSessionToken", &App::ReqestResetRemoteSessionToken, AnswerShape::ErrorText);
  Add("ReqestSaveViewCode", &App::ReqestSaveViewCode, AnswerShape::ErrorText);
  Add("RequestBaiduAPI", &App::RequestBaiduAPI, AnswerShape::ErrorText);
  Add("RequestGetRemotePasswd", &App::RequestGetRemotePasswd, AnswerShape::ErrorText);
  Add("RequestGetRemoteToken", &App::RequestGetRemoteToken, AnswerShape::ErrorText);
  Add("RequestIPAddress", &App::RequestIPAddress, AnswerShape::ErrorList);
  Add("RequestMqttStatus", &App::RequestMqttStatus);
  Add("RequestRemoteSettings", &App::RequestRemoteSettings, AnswerShape::PrefixedErrorRecord);
  Add("RequestSavePath", &App::RequestSavePath, AnswerShape::ErrorText);
  Add("RequestSaveProject", &App::RequestSaveProject, AnswerShape::ErrorText);
  Add("RequestSetRemoteSettings", &App::RequestSetRemoteSettings, AnswerShape::BareText);
  Add("RequestViewCodeInfo", &App::RequestViewCodeInfo, AnswerShape::ErrorText);
  Add("SelectFileDialog", &App::SelectFileDialog, AnswerShape::ErrorText);
  Add("SendFileToFront", &App::SendFileToFront, AnswerShape::ErrorText);
  Add("SetupAppMode", &App::SetupAppMode);
  Add("StartRemoteWeb", &App::StartRemoteWeb, AnswerShape::BareText);
  Add("StatusRemoteWeb", &App::StatusRemoteWeb);
  Add("StopRemoteWeb", &App::StopRemoteWeb, AnswerShape::BareText);
  Add("TakeLaunchFile", &App::TakeLaunchFile);
  Add("UIEmitComponentsData", &App::UIEmitComponentsData);
  Add("WriteToCache", &App::WriteToCache, AnswerShape::BareText);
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
  // Whatever an operation throws is that call's error: it must neither end a
  // worker thread of the window nor become a server error in browser mode.
  try {
    return op.invoke(app, args);
  } catch (const std::exception& e) {
    return Lib::Fail(name + ": " + e.what());
  } catch (...) {
    return Lib::Fail(name + ": unknown failure");
  }
}

nlohmann::json OperationCatalogue::Describe() const {
  nlohmann::json list = nlohmann::json::array();
  for (const auto& [name, op] : operations_) list.push_back({{"name", name}, {"args", op.arg_types}});
  return list;
}

}  // namespace app

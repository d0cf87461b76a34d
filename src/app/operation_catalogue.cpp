/*
 * Builds the single catalogue on first use by registering each App operation, with its answer
 * shape where it can fail, plus four runtime entries. Call looks up the name, checks that the
 * arguments form a list of the right length, and then runs the stored invoke. That invoke decodes
 * each argument, waits for start-up and converts the result, and any exception becomes the call's
 * error. CallRuntime does the same lookup and count check for runtime entries, without the
 * exception handling. Describe lists only the operations, so runtime entries never get page
 * wrappers.
 */
#include "app/operation_catalogue.h"

#include <exception>

#include "app/window_close.h"

namespace app {

namespace {

// Refuses an argument list that is no list or has the wrong length.
Lib::Status CheckArgumentCount(const std::string& name, const nlohmann::json& args, std::size_t expected,
                               bool variadic) {
  if (!args.is_array()) return Lib::Fail(name + ": arguments must be a list");
  // A variadic operation takes every argument as "any values", so no length is enforced; otherwise
  // "Greet" called with [] fails as "Greet: expects 1 argument(s), got 0".
  if (!variadic && args.size() != expected)
    return Lib::Fail(name + ": expects " + std::to_string(expected) + " argument(s), got " +
                     std::to_string(args.size()));
  return {};
}

}  // namespace

const OperationCatalogue& OperationCatalogue::Instance() {
  // A function-local static is initialised once, even with concurrent first calls, and is only
  // read through const methods afterwards.
  static const OperationCatalogue catalogue;
  return catalogue;
}

// An entry without a shape uses the overload that rejects Result return types at compile time, so
// an operation returning a Result must be listed with a shape. Each name must appear only once,
// because map emplace keeps the first registration.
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
  AddRuntimeEntries();
}

void OperationCatalogue::AddRuntimeEntries() {
  using Platform::ShellRuntime;
  // The page receives CloseIfConfirmed's value converted to JSON.
  runtime_entries_["Quit"] = {{}, [](App& app, ShellRuntime& runtime, const nlohmann::json&) {
                                return Lib::Result<nlohmann::json>(CloseIfConfirmed(app, runtime));
                              }};
  // An empty type list means these entries accept only an empty argument list.
  runtime_entries_["WindowFullscreen"] = {{}, [](App&, ShellRuntime& runtime, const nlohmann::json&) {
                                            runtime.WindowFullscreen();
                                            return Lib::Result<nlohmann::json>();
                                          }};
  runtime_entries_["WindowUnfullscreen"] = {{}, [](App&, ShellRuntime& runtime, const nlohmann::json&) {
                                              runtime.WindowUnfullscreen();
                                              return Lib::Result<nlohmann::json>();
                                            }};
  // The one listed type sets the expected count to 1, and DecodeArg gives the same type error text
  // as it does for operations.
  runtime_entries_["ClipboardSetText"] = {
      {ArgCodec<std::string>::kTypeName},
      [](App&, ShellRuntime& runtime, const nlohmann::json& args) -> Lib::Result<nlohmann::json> {
        auto text = detail::DecodeArg<std::string>("ClipboardSetText", args, 0);
        if (!text) return std::unexpected(text.error());
        // A clipboard failure is passed on as the call's error; success answers null.
        if (auto set = runtime.ClipboardSetText(*text); !set) return std::unexpected(set.error());
        return nlohmann::json();
      }};
}

Lib::Result<nlohmann::json> OperationCatalogue::Call(App& app, const std::string& name,
                                                     const nlohmann::json& args) const {
  auto it = operations_.find(name);
  if (it == operations_.end()) return Lib::Fail("no operation named " + name);
  const Operation& op = it->second;
  // The count is checked here, while argument types are checked inside invoke, and both refusals
  // happen before the method runs.
  if (auto checked = CheckArgumentCount(name, args, op.arg_types.size(), op.variadic); !checked)
    return std::unexpected(checked.error());
  // Whatever an operation throws is that call's error: it must neither end a
  // worker thread of the window nor become a server error in browser mode.
  try {
    // Decoding failures come back as error results, not exceptions, so they pass through
    // unchanged.
    return op.invoke(app, args);
  } catch (const std::exception& e) {
    return Lib::Fail(name + ": " + e.what());
  } catch (...) {
    return Lib::Fail(name + ": unknown failure");
  }
}

Lib::Result<nlohmann::json> OperationCatalogue::CallRuntime(App& app, Platform::ShellRuntime& runtime,
                                                            const std::string& name, const nlohmann::json& args) const {
  auto it = runtime_entries_.find(name);
  if (it == runtime_entries_.end()) return Lib::Fail("no runtime function named " + name);
  if (auto checked = CheckArgumentCount(name, args, it->second.arg_types.size(), false); !checked)
    return std::unexpected(checked.error());
  // No try block is used here, so an exception from a runtime entry propagates to the caller.
  return it->second.invoke(app, runtime, args);
}

nlohmann::json OperationCatalogue::Describe() const {
  nlohmann::json list = nlohmann::json::array();
  // Map order lists the names sorted; a variadic operation shows ["any values"].
  for (const auto& [name, op] : operations_) list.push_back({{"name", name}, {"args", op.arg_types}});
  return list;
}

}  // namespace app

// The one application object. The shell binds it to the page, calls
// startup() once on a thread of its own and beforeClose() when the window is
// asked to close. Bound operations may run on many threads at once: the
// plain fields below sit behind one guard, and every operation first waits
// until start-up has finished so that none sees a half-built object.
#pragma once

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/import_view_code_result.h"
#include "core/key.h"
#include "core/rsession.h"
#include "editor/editor_sql.h"
#include "editor/editor_web.h"
#include "lib/result.h"
#include "platform/shell_runtime.h"

namespace app {

inline constexpr int kFirstServerPort = 50520;

// The fields that several threads read and write; copied out as a whole
// under App's guard.
struct PlainFields {
  std::string appmode;
  int port = 0;
  bool webstatus = false;
  std::string displayinfo;
  std::string displaycompo;
  bool mapapiloaded = false;
};

// Seams for start-up, so tests can make a step fail.
struct AppFactories {
  std::function<Lib::Result<std::shared_ptr<Core::KEY>>()> new_key_set;
  std::function<Lib::Result<std::shared_ptr<Editor::EditorSQL>>()> new_store;
  static AppFactories Defaults();
};

class App {
 public:
  explicit App(AppFactories factories = AppFactories::Defaults());
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // --- hooks called by the shell -------------------------------------------
  void startup(Platform::ShellRuntime* ctx);
  Lib::Status init_app(Platform::ShellRuntime* ctx);
  // True keeps the window open.
  bool beforeClose(Platform::ShellRuntime* ctx);

  // Blocks until startup() has returned (successfully or not).
  void WaitUntilStarted();
  // The start-up error, if start-up stopped early (the Degraded state).
  std::optional<std::string> StartupError();

  // --- guarded plain fields --------------------------------------------------
  PlainFields Fields();
  void UpdateFields(const std::function<void(PlainFields&)>& change);

  // Set once by start-up; null in the Degraded state from the failing step on.
  Platform::ShellRuntime* ctx() const { return ctx_; }
  std::shared_ptr<Core::KEY> key() const { return key_; }
  std::shared_ptr<Editor::EditorSQL> memsql() const { return memsql_; }
  std::shared_ptr<Editor::EditorSQL> displaysql() const { return displaysql_; }
  std::shared_ptr<Core::RSession> rs() const { return rs_; }
  // The store that media lookups use: the editor store in the designer ("/").
  std::shared_ptr<Editor::EditorSQL> StoreForMode();

  // --- bound operations --------------------------------------------------------
  std::string Greet(const std::string& name);
  nlohmann::json GetSQL();
  int GetSocketPort();
  std::string GetSocketToken();
  std::string SendFileToFront(const std::string& path);
  bool CheckMapAPILoaded();
  void SetupAppMode(const std::string& mode);
  void UIEmitComponentsData(const std::vector<nlohmann::json>& values);  // also the event handler

  // data catalogue operations
  std::map<std::string, std::string> GetVOLUME(const std::string& key);
  std::string DeleteVOLUME(const std::string& key);
  Editor::QueryBySheetAndFieldResult QueryBySheetAndField(const std::string& sheet,
                                                          const std::vector<std::string>& fields, bool display);

  // project, file and media operations
  std::string SelectFileDialog(const std::string& pattern);
  std::string OpenFileDialog(const std::string& pattern, const std::string& viewid, const std::string& comid,
                             bool usename);
  std::string RequestSavePath(const std::string& path, const std::string& pattern);
  std::string AppUIWriteFile(const std::string& viewid, const std::string& comid, const std::string& bytes);
  std::string OpenFile(const std::string& viewid, const std::string& comid);
  std::string RequestSaveProject(const std::string& path, const std::string& viewdata);
  std::string ReqestOpenProjectData(const std::string& path);
  std::string ReqestNewProject();
  std::string ReqestExportViewCode(const std::string& path, const std::string& viewdata, const std::string& docinfo,
                                   const std::string& password);
  std::string RequestViewCodeInfo(const std::string& path);
  ImportViewCodeResult ReqestImportViewCode(const std::string& path, const std::string& password);
  std::string ReqestSaveViewCode(const std::string& path, const std::string& viewdata, const std::string& password);
  std::string FetchImgToBase64(const std::string& url);
  std::string FetchImgToBase64Local(const std::string& address);
  std::string NewImg(double width, double height);
  std::string WriteToCache(const std::string& dataurl);

 private:
  AppFactories factories_;

  std::mutex fields_mutex_;
  PlainFields fields_;

  Platform::ShellRuntime* ctx_ = nullptr;
  std::shared_ptr<Core::KEY> key_;
  std::shared_ptr<Editor::EditorSQL> memsql_;
  std::shared_ptr<Editor::EditorSQL> displaysql_;
  std::shared_ptr<Core::RSession> rs_;
  std::shared_ptr<Editor::EditorWeb> editorweb_;  // declared, never filled

  std::mutex started_mutex_;
  std::condition_variable started_cv_;
  bool started_ = false;
  std::optional<std::string> startup_error_;
};

}  // namespace app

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
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/asset_http.h"
#include "app/import_view_code_result.h"
#include "app/kiosk_token.h"
#include "app/launch_file.h"
#include "app/map_relay.h"
#include "app/mqtt_updates.h"
#include "app/update_check.h"
#include "core/key.h"
#include "core/rsession.h"
#include "editor/editor_sql.h"
#include "editor/editor_web.h"
#include "editor/push_log.h"
#include "lib/kml.h"
#include "lib/result.h"
#include "platform/http_routes.h"
#include "platform/http_server.h"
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
  LaunchFile launchfile;  // waiting for the page to take it
  // What the designer last said of its document: "unsaved", "saved", or
  // "leave" once the user has settled its changes and asked to quit.
  std::string documentstate;
  // The view code file shown unattended (--display), whose page is remembered.
  std::string kioskview;
  // JSON list of the displayed components whose data is older than their
  // maximum age, as the page last sent it; the console shows it.
  std::string displaystale;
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
  // The display store's update log; set with the display store.
  std::shared_ptr<Editor::PushLog> pushlog() const { return pushlog_; }
  // The store that media lookups use: the editor store in the designer ("/").
  std::shared_ptr<Editor::EditorSQL> StoreForMode();

  // --- bound operations --------------------------------------------------------
  std::string Greet(const std::string& name);
  nlohmann::json GetSQL();
  int GetSocketPort();
  std::string GetSocketToken();
  Lib::Result<std::string> SendFileToFront(const std::string& path);
  bool CheckMapAPILoaded();
  void SetupAppMode(const std::string& mode);
  void UIEmitComponentsData(const std::vector<nlohmann::json>& values);  // also the event handler

  // --- the file to open, from the command line or a second launch ------------
  // Keeps `file` for the page (replacing one not yet taken) and, once
  // start-up has run, emits kLaunchFilePendingEvent so a loaded page asks.
  void HandLaunchFile(LaunchFile file);
  // Bound: returns the waiting file and forgets it (both fields empty: none).
  LaunchFile TakeLaunchFile();
  // Bound: remembers the page shown of the unattended view.
  // Does nothing unless the program was started with --display.
  Lib::Status RememberKioskPage(const std::string& page);
  // Bound: milliseconds since each sheet of the display store was last updated.
  std::map<std::string, long long> GetSheetUpdateAges();

  // --- remote update server operations ---------------------------------------
  Lib::Result<std::string> StartRemoteWeb(const std::string& host);
  Lib::Result<std::string> StopRemoteWeb();
  int StatusRemoteWeb();
  void RegisterUI();
  Lib::Result<std::vector<std::string>> RequestIPAddress();
  Core::RemoteSessionInfo ReqestResetRemoteSession();
  Lib::Result<std::string> ReqestResetRemoteSessionPasswd();
  Lib::Result<std::string> ReqestResetRemoteSessionToken();
  Lib::Result<std::string> RequestGetRemotePasswd();
  Lib::Result<std::string> RequestGetRemoteToken();
  // Connection and body settings of servers started from now on.
  void SetRemoteServerOptions(const Platform::HttpServerOptions& options);
  // The view's remote settings for the page (see remote_settings.h).
  Lib::Result<nlohmann::json> RequestRemoteSettings();
  // Stores the page's settings in the display store and applies them (push
  // log size, MQTT subscription); an error is the message for the user.
  Lib::Status RequestSetRemoteSettings(const std::string& settings);
  nlohmann::json RequestMqttStatus();

  // data catalogue operations
  Lib::Result<std::map<std::string, std::string>> GetVOLUME(const std::string& key);
  Lib::Status DeleteVOLUME(const std::string& key);
  Lib::Result<Editor::QueryBySheetAndFieldResult> QueryBySheetAndField(const std::string& sheet,
                                                                       const std::vector<std::string>& fields,
                                                                       bool display);
  // map and notices operations
  Lib::Result<std::string> RequestBaiduAPI(const std::string& ak);
  Lib::Result<Lib::GeoMessage> ReadKmlFile(const std::string& viewid, const std::string& comid);
  std::string KMLReplaceString(const std::string& text);
  Lib::Result<std::string> CheckUpdate();
  Lib::Result<std::string> ReadLicense();
  // Where map and update requests go (defaults: the build settings) and the
  // origin the page addresses assets under (set by the FileLoader).
  void SetMapSettings(MapSettings settings);
  void SetUpdateSettings(UpdateSettings settings);
  void SetAssetOrigin(AssetOrigin origin);
  MapRelay Relay();

  // workbook import operations
  // Imports every sheet of the workbook at `path` into the editor store.
  // `flag` has no effect.
  Lib::Status ImportDataToDB(const std::string& path, bool flag);

  // project, file and media operations
  Lib::Result<std::string> SelectFileDialog(const std::string& pattern);
  Lib::Result<std::string> OpenFileDialog(const std::string& pattern, const std::string& viewid,
                                          const std::string& comid, bool usename);
  Lib::Result<std::string> RequestSavePath(const std::string& path, const std::string& pattern);
  Lib::Result<std::string> AppUIWriteFile(const std::string& viewid, const std::string& comid,
                                          const std::string& bytes);
  Lib::Status OpenFile(const std::string& viewid, const std::string& comid);
  Lib::Result<std::string> RequestSaveProject(const std::string& path, const std::string& viewdata);
  Lib::Result<std::string> ReqestOpenProjectData(const std::string& path);
  Lib::Status ReqestNewProject();
  Lib::Result<std::string> ReqestExportViewCode(const std::string& path, const std::string& viewdata,
                                                const std::string& docinfo, const std::string& password);
  Lib::Result<std::string> RequestViewCodeInfo(const std::string& path);
  Lib::Result<ImportViewCodeResult> ReqestImportViewCode(const std::string& path, const std::string& password);
  Lib::Result<std::string> ReqestSaveViewCode(const std::string& path, const std::string& viewdata,
                                              const std::string& password);
  Lib::Result<std::string> FetchImgToBase64(const std::string& url);
  std::string FetchImgToBase64Local(const std::string& address);  // "" when there is no such image
  Lib::Result<std::string> NewImg(double width, double height);
  Lib::Result<std::string> WriteToCache(const std::string& dataurl);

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
  std::shared_ptr<Editor::PushLog> pushlog_;
  // After a view code file filled the display store: a fresh push log and
  // the view's own remote settings in force.
  void displayViewOpened();

  std::mutex outgoing_mutex_;  // guards the three below
  MapSettings map_settings_;
  UpdateSettings update_settings_;
  AssetOrigin asset_origin_;
  // remote update server operations: start and stop run one at a time; the
  // route table is built once by RegisterUI and shared by every server.
  std::mutex remote_mutex_;
  std::shared_ptr<const Platform::RouteTable> routes_;
  std::unique_ptr<Platform::HttpServer> uiserver_;
  Platform::HttpServerOptions remote_options_;
  int remote_first_port_ = kFirstServerPort;  // where the probe for a free port starts

  // While the unattended view is shown, its remote token is kept between
  // runs under this seal: full renewals reuse it, deliberate ones replace it.
  std::mutex kiosk_token_mutex_;
  std::optional<KioskTokenSeal> kiosk_token_;
  void kioskTokenViewOpened(const std::string& path, const std::string& password);
  std::optional<KioskTokenSeal> kioskTokenSeal();
  void keepKioskToken(const KioskTokenSeal& seal, const std::string& token);

  std::mutex started_mutex_;
  std::condition_variable started_cv_;
  bool started_ = false;
  std::optional<std::string> startup_error_;

  // Last: its thread ends before anything it uses goes.
  std::unique_ptr<MqttUpdates> mqtt_;
};

}  // namespace app

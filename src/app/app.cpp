/*
 * Start-up and shutdown of the application object. startup() runs init_app, records any error
 * under started_mutex_ and wakes every WaitUntilStarted() caller, so bound operations never see a
 * half-built object. init_app builds the key set, the two stores, the push log, MQTT updates and
 * the remote session in that order. It returns at the first failing step, leaving the later
 * members null. Plain fields are only read or changed as a whole under fields_mutex_.
 */
#include "app/app.h"

#include <cstdio>

#include "lib/leftover_files.h"

namespace app {

AppFactories AppFactories::Defaults() {
  AppFactories f;
  f.new_key_set = []() -> Lib::Result<std::shared_ptr<Core::KEY>> {
    auto key = std::make_shared<Core::KEY>();
    // A failing initAppKeys passes its error through unchanged, which ends start-up.
    if (auto status = key->initAppKeys(); !status) return std::unexpected(status.error());
    return key;
  };
  f.new_store = [] { return Editor::NewSQL(); };
  return f;
}

App::App(AppFactories factories) : factories_(std::move(factories)) {}

void App::startup(Platform::ShellRuntime* ctx) {
  auto status = init_app(ctx);
  {
    std::lock_guard lock(started_mutex_);
    // started_ is set even on failure so waiters never block forever; the error text stays for
    // StartupError().
    if (!status) startup_error_ = status.error().text;
    started_ = true;
  }
  started_cv_.notify_all();
  // The error is printed only after waiters are released, so a slow stdout cannot hold them up.
  if (!status) {
    std::printf("%s\n", status.error().text.c_str());
    std::fflush(stdout);
  }
}

Lib::Status App::init_app(Platform::ShellRuntime* ctx) {
  ctx_ = ctx;
  // What a killed earlier run left: database images and half-written saves.
  Lib::RemoveLeftoverFiles();
  UpdateFields([](PlainFields& f) {
    f.appmode = "/";
    f.webstatus = false;
    f.mapapiloaded = false;
  });

  auto key = factories_.new_key_set();
  if (!key) return std::unexpected(key.error());
  key_ = *key;

  auto memsql = factories_.new_store();
  if (!memsql) return std::unexpected(memsql.error());
  memsql_ = *memsql;
  // The same factory is called twice, so the editor and display stores are separate objects.
  auto displaysql = factories_.new_store();
  if (!displaysql) return std::unexpected(displaysql.error());
  displaysql_ = *displaysql;
  // The push log and MQTT updates are built only after the display store exists, since both depend
  // on it or on this object.
  pushlog_ = std::make_shared<Editor::PushLog>(displaysql_);
  mqtt_ = std::make_unique<MqttUpdates>(*this);

  UpdateFields([](PlainFields& f) { f.port = kFirstServerPort; });

  auto rs = Core::RSession::New("qov");
  if (!rs) return std::unexpected(rs.error());
  rs_ = *rs;
  rs_->ResetRSession();
  RegisterUI();
  UpdateFields([](PlainFields& f) { f.displaycompo.clear(); });

  ctx->Events().On("UIEmitComponentsData",
                   [this](const std::vector<nlohmann::json>& values) { UIEmitComponentsData(values); });
  ctx->Events().On("UIDocumentState", [this](const std::vector<nlohmann::json>& values) {
    // Events whose first value is missing or not a string are ignored.
    if (values.empty() || !values[0].is_string()) return;
    UpdateFields([&](PlainFields& f) { f.documentstate = values[0].get<std::string>(); });
  });
  // The shown components whose sheets are older than they allow, for the console.
  ctx->Events().On("UIEmitStaleComponents", [this](const std::vector<nlohmann::json>& values) {
    if (values.empty() || !values[0].is_string()) return;
    UpdateFields([&](PlainFields& f) { f.displaystale = values[0].get<std::string>(); });
  });
  return {};
}

// Unsaved changes are the designer's to settle (save, discard or stay): it
// is asked and quits again once they are settled, without a second question.
bool App::beforeClose(Platform::ShellRuntime* ctx) {
  const std::string state = Fields().documentstate;
  if (state == "leave") return false;
  if (state == "unsaved") {
    ctx->Events().Emit("UIAskBeforeClose", {});
    return true;
  }
  // Any other state asks natively: a dialog that fails lets the window close, and only "Yes" does
  // too.
  Platform::MessageDialogOptions question;
  question.kind = Platform::MessageKind::Question;
  question.title = "退出程序?";
  question.message = "视图数据可能没有保存，确定要退出程序吗?";
  auto answer = ctx->MessageDialog(question);
  if (!answer) return false;
  return *answer != "Yes";
}

void App::WaitUntilStarted() {
  std::unique_lock lock(started_mutex_);
  started_cv_.wait(lock, [this] { return started_; });
}

std::optional<std::string> App::StartupError() {
  std::lock_guard lock(started_mutex_);
  return startup_error_;
}

PlainFields App::Fields() {
  std::lock_guard lock(fields_mutex_);
  return fields_;
}

void App::UpdateFields(const std::function<void(PlainFields&)>& change) {
  std::lock_guard lock(fields_mutex_);
  change(fields_);
}

// Reads appmode through a full copy under the guard; "/" selects the editor store, any other mode
// the display store.
std::shared_ptr<Editor::EditorSQL> App::StoreForMode() { return Fields().appmode == "/" ? memsql_ : displaysql_; }

}  // namespace app

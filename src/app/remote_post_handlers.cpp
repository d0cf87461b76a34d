// The data endpoints: "/qovpost" for the logged-in console and "/ai" for
// outside programs holding the token. Both work on the display store only
// and tell the program's own front end about every change by an event, sent
// only after the whole operation succeeded.
#include <nlohmann/json.hpp>
#include <string_view>

#include "app/device_update.h"
#include "app/push_log_answers.h"
#include "app/remote_form.h"
#include "app/remote_routes.h"
#include "app/remote_sheet_upload.h"
#include "editor/media_rows.h"

namespace app {

namespace {

constexpr const char* kNeedData = "请求应当包含data的内容";
constexpr const char* kUnknownComponent = "组件不存在";
constexpr std::string_view kComponentEventPrefix = "qov";

// Whether `id` is the id of a component (at any depth) of `components`.
bool HoldsComponent(const nlohmann::json& components, std::string_view id) {
  if (!components.is_array()) return false;
  for (const auto& component : components) {
    if (!component.is_object()) continue;
    auto own = component.find("id");
    if (own != component.end() && own->is_string() && own->get_ref<const std::string&>() == id) return true;
    if (auto members = component.find("components"); members != component.end() && HoldsComponent(*members, id))
      return true;
  }
  return false;
}

// Whether `key` names the content event of a component of the shown view
// ("qov" and its id). The console may set component content, nothing else:
// any other name would reach the program's own listeners.
bool ShownComponentEvent(App& app, std::string_view key) {
  if (!key.starts_with(kComponentEventPrefix)) return false;
  std::string_view id = key.substr(kComponentEventPrefix.size());
  if (id.size() != kComponentIdBytes) return false;
  auto pages = nlohmann::json::parse(app.Fields().displaycompo, nullptr, /*allow_exceptions=*/false);
  if (!pages.is_array()) return false;
  for (const auto& page : pages)
    if (page.is_object() && HoldsComponent(page.value("components", nlohmann::json()), id)) return true;
  return false;
}

void Emit(App& app, const std::string& name, nlohmann::json value) {
  app.ctx()->Events().Emit(name, {std::move(value)});
}

// The common start of both handlers: POST only, then the form.
std::optional<RemoteForm> Begin(const httplib::Request& req, httplib::Response& res, Platform::RequestBody& body) {
  if (req.method != "POST") {
    res.status = 405;
    return std::nullopt;
  }
  auto form = RemoteForm::Read(req, body);
  if (!form) {
    Answer(res, form.error().text);
    return std::nullopt;
  }
  return std::move(*form);
}

// "File": the uploaded file becomes the medium of one component.
std::string StoreMedia(App& app, const RemoteForm& form) {
  auto file = form.File("File");
  if (!file) return file.error().text;
  auto bytes = (*file)->ReadAll();
  if (!bytes) return bytes.error().text;
  std::string viewid = form.Value("viewid");
  std::string compid = form.Value("compid");
  if (auto stored = Editor::PutMedia(*app.displaysql(), viewid, compid, (*file)->name, *bytes); !stored)
    return stored.error().text;
  return viewid + "QOV" + compid + "." + (*file)->name;
}

std::string VolumeJson(App& app) {
  auto volume = app.displaysql()->GetVOLUME();
  if (!volume) return volume.error().text;
  nlohmann::json out = nlohmann::json::object();
  for (const auto& [pri, rows] : *volume) out[pri] = rows;
  return out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

Platform::RouteHandler qovPostHandler(App& app) {
  return [&app](const httplib::Request& req, httplib::Response& res, Platform::RequestBody& body) {
    auto form = Begin(req, res, body);
    if (!form) return;
    std::string type = form->Value("type");
    if (type == "File") return Answer(res, StoreMedia(app, *form));
    const std::string source = "控制台 qov " + req.remote_addr;
    if (type == "Sheet") return Answer(res, UpdateSheetsFromUpload(app, *form, source));
    if (type == "Component") {
      std::string data = form->Value("data");
      if (data.empty()) return Answer(res, kNeedData);
      std::string key = form->Value("key");
      if (!ShownComponentEvent(app, key)) return Answer(res, kUnknownComponent);
      Emit(app, key, {{"key", key}, {"data", data}, {"comtype", form->Value("comtype")}});
      return Answer(res, "ok");
    }
    if (type == "PostTypeDisplayGetVolume") return Answer(res, VolumeJson(app));
    if (type == "PostTypeDisplayGetComponent") return Answer(res, app.Fields().displaycompo);
    if (type == "PostTypeDisplayGetPushLog") return Answer(res, PushLogJson(app));
    if (type == "PushLogRestore") return Answer(res, RestoreFromPushLog(app, form->Value("id"), source));
    if (type == "PostTypeDisplayGetStale") {
      std::string stale = app.Fields().displaystale;
      return Answer(res, stale.empty() ? "[]" : stale);
    }
    Answer(res, "未知操作,程序不支持。");
  };
}

Platform::RouteHandler qovDevPostHandler(App& app) {
  return [&app](const httplib::Request& req, httplib::Response& res, Platform::RequestBody& body) {
    auto form = Begin(req, res, body);
    if (!form) return;
    Answer(res, ApplyDeviceUpdate(app, form->Value("key"), form->Value("data"), FieldReadsTrue(form->Value("replace")),
                                  "程序 " + req.remote_addr));
  };
}

}  // namespace app

#include "app/device_update.h"

#include <nlohmann/json.hpp>

#include "editor/push_log.h"

namespace app {

std::string ApplyDeviceUpdate(App& app, const std::string& key, const std::string& data, bool replace,
                              const std::string& source) {
  if (key.empty()) return "请正确配置key字段";
  if (key.size() != kComponentIdBytes && key.size() != kSheetKeyBytes) return kUnknownDeviceKey;
  if (data.empty()) return "请求应当包含data的内容";
  if (key.size() == kComponentIdBytes) {
    std::string name = "qov" + key;
    app.ctx()->Events().Emit(name, {{{"key", name}, {"data", data}}});
    return "ok";
  }
  auto push = [&] { return app.displaysql()->RemotePostUpdateDB(key, replace, data); };
  if (auto updated = app.pushlog()->Run({key}, replace, source, push); !updated) return updated.error().text;
  app.ctx()->Events().Emit("UIEmitSheetData", {{{key, "UpdateFromDev"}}});
  return "ok";
}

}  // namespace app

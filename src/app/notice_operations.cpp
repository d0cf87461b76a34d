// The notices operations of App: the update notice and the open-source
// licence list.
#include <string>

#include "app/app.h"
#include "platform/carried_files.h"

namespace app {

Lib::Result<std::string> App::CheckUpdate() {
  UpdateSettings settings;
  {
    std::lock_guard lock(outgoing_mutex_);
    settings = update_settings_;
  }
  return FetchUpdateNotice(settings);
}

Lib::Result<std::string> App::ReadLicense() {
  static constexpr std::string_view kPath = "templates/static/license.txt";
  auto file = Platform::FindCarriedFile(kPath);
  if (!file) return Lib::NotFound("open " + std::string(kPath) + ": file does not exist");
  return std::string(*file);
}

}  // namespace app

// The notices operations of App: the update notice and the open-source
// licence list.
#include <string>

#include "app/app.h"
#include "platform/carried_files.h"

namespace app {

std::string App::CheckUpdate() {
  UpdateSettings settings;
  {
    std::lock_guard lock(outgoing_mutex_);
    settings = update_settings_;
  }
  auto notice = FetchUpdateNotice(settings);
  if (!notice) return "Error:" + notice.error().text;
  return std::move(*notice);
}

std::string App::ReadLicense() {
  static constexpr std::string_view kPath = "templates/static/license.txt";
  auto file = Platform::FindCarriedFile(kPath);
  if (!file) return "open " + std::string(kPath) + ": file does not exist";
  return std::string(*file);
}

}  // namespace app

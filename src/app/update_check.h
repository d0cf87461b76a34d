// Fetches the update notice: GET "/update" over HTTPS from the update
// service, its certificate verified. The body is passed on as it came,
// whatever the status. Thread-safe.
#pragma once

#include <string>

#include "build_settings.h"
#include "lib/result.h"

namespace app {

struct UpdateSettings {
  std::string host = BuildSettings::kUpdateHost;
  int port = 443;
  std::string ca_file;  // empty: the system's certificate store
};

Lib::Result<std::string> FetchUpdateNotice(const UpdateSettings& settings);

}  // namespace app

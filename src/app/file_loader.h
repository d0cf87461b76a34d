// Answers every asset request that the carried files do not: stored media
// of the current store and the map provider's relayed scripts. Called on
// the shell's threads, several requests at a time; it keeps no state.
#pragma once

#include "app/app.h"
#include "app/asset_http.h"

namespace app {

class FileLoader {
 public:
  explicit FileLoader(App& app) : app_(app) {}

  void ServeHTTP(AssetResponse& w, const AssetRequest& r);

 private:
  App& app_;
};

}  // namespace app

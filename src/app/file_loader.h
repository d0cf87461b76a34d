// Answers every asset request that the carried files do not: stored media
// of the current store and the map provider's relayed scripts. Called on
// the shell's threads, several requests at a time; it keeps no state.
#pragma once

#include "app/app.h"
#include "app/asset_http.h"

namespace app {

class FileLoader {
 public:
  FileLoader(App& app, AssetOrigin origin) : app_(app), origin_(std::move(origin)) { app_.SetAssetOrigin(origin_); }

  // Set before the first request (the http form's port is known only once
  // the shell has bound it); an empty form is never matched.
  void SetOrigin(AssetOrigin origin) {
    origin_ = std::move(origin);
    app_.SetAssetOrigin(origin_);  // the map script address is rewritten to it
  }

  void ServeHTTP(AssetResponse& w, const AssetRequest& r);

 private:
  // Stored media of the current store, by media name (file_loader_media.cpp).
  void serveMedia(AssetResponse& w, const AssetRequest& r);

  App& app_;
  AssetOrigin origin_;
};

}  // namespace app

#include "app/file_loader.h"

namespace app {

// Stored media arrive with the files work; until then nothing outside the
// carried files and the map relay exists.
void FileLoader::ServeHTTP(AssetResponse& w, const AssetRequest& r) {
  if (app_.Relay().Serve(w, r)) return;
  w.status = 404;
  w.SetHeader("Content-Type", "text/plain; charset=utf-8");
  w.body = "404 page not found";
}

}  // namespace app

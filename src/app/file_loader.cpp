#include "app/file_loader.h"

namespace app {

// The map relay first; everything else names a stored medium.
void FileLoader::ServeHTTP(AssetResponse& w, const AssetRequest& r) {
  if (app_.Relay().Serve(w, r)) return;
  serveMedia(w, r);
}

}  // namespace app

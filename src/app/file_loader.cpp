#include "app/file_loader.h"

namespace app {

void FileLoader::ServeHTTP(AssetResponse& w, const AssetRequest& r) {
  serveMedia(w, r);
}

}  // namespace app

#include "app/file_loader.h"

namespace app {

// Stored media and the map relay arrive with the files and maps work; until
// then nothing outside the carried files exists.
void FileLoader::ServeHTTP(AssetResponse& w, const AssetRequest& r) {
  w.status = 404;
  w.SetHeader("Content-Type", "text/plain; charset=utf-8");
  w.body = "404 page not found";
}

}  // namespace app

#include "app/asset_server.h"

#include "lib/media_type.h"
#include "platform/carried_files.h"

namespace app {

AssetHandler MakeAssetServer(FileLoader& loader) {
  return [&loader](AssetResponse& w, const AssetRequest& r) {
    if (r.method == "GET") {
      std::string path = r.path == "/" ? "index.html" : r.path.substr(1);
      if (auto file = Platform::FindCarriedFile(path)) {
        w.status = 200;
        w.SetHeader("Content-Type", Lib::MediaTypeOr(path));
        w.body.assign(file->data(), file->size());
        return;
      }
    }
    loader.ServeHTTP(w, r);
  };
}

}  // namespace app

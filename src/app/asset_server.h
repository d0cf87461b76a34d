// The web view's asset server: a GET for a carried file is answered from
// the embedded files; every other request goes to the loader unchanged.
#pragma once

#include "app/asset_http.h"
#include "app/file_loader.h"

namespace app {

AssetHandler MakeAssetServer(FileLoader& loader);

}  // namespace app

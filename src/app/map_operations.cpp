// The map operations of App: the map script's address and KML import, and
// the settings of outgoing requests they share with the notices.
#include <cstdint>
#include <optional>
#include <string>

#include "app/app.h"
#include "lib/file_io.h"

namespace app {

namespace {

constexpr std::uint64_t kLargestKmlFile = std::uint64_t{64} << 20;

// The text of the first src="..." attribute that holds anything.
std::optional<std::string> FirstSource(const std::string& body) {
  static constexpr std::string_view kOpen = "src=\"";
  for (std::size_t at = body.find(kOpen); at != std::string::npos; at = body.find(kOpen, at + 1)) {
    std::size_t start = at + kOpen.size();
    std::size_t end = body.find('"', start);
    if (end == std::string::npos) return std::nullopt;
    if (end > start) return body.substr(start, end - start);
  }
  return std::nullopt;
}

}  // namespace

void App::SetMapSettings(MapSettings settings) {
  std::lock_guard lock(outgoing_mutex_);
  map_settings_ = std::move(settings);
}

void App::SetUpdateSettings(UpdateSettings settings) {
  std::lock_guard lock(outgoing_mutex_);
  update_settings_ = std::move(settings);
}

void App::SetAssetOrigin(AssetOrigin origin) {
  std::lock_guard lock(outgoing_mutex_);
  asset_origin_ = std::move(origin);
}

MapRelay App::Relay() {
  std::lock_guard lock(outgoing_mutex_);
  return MapRelay(map_settings_, asset_origin_);
}

Lib::Result<std::string> App::RequestBaiduAPI(const std::string& ak) {
  MapRelay relay = Relay();
  auto body = relay.FetchScriptLoader(ak);
  if (!body) return std::unexpected(body.error());
  auto address = FirstSource(*body);
  if (!address) return Lib::NotFound("No URL match found.");
  UpdateFields([](PlainFields& f) { f.mapapiloaded = true; });
  return relay.ToOrigin(*address);
}

Lib::Result<Lib::GeoMessage> App::ReadKmlFile(const std::string& viewid, const std::string& comid) {
  if (!ctx()) return Lib::NotReady("no window to ask in");
  Platform::FileDialogOptions options;
  options.title = "选择文件";
  options.filters = {{"KML文件(*.kml)", "*.kml"}};
  auto path = ctx()->OpenFileDialog(options);
  if (!path) return std::unexpected(path.error());
  // A cancelled dialog gives an empty path, which fails here; so do a
  // directory, a device, a FIFO and a file too large to be a map outline.
  auto bytes = Lib::ReadWholeFile(*path, kLargestKmlFile);
  if (!bytes) return std::unexpected(bytes.error());
  return Lib::ReadKml(*bytes);
}

std::string App::KMLReplaceString(const std::string& text) { return Lib::KMLReplaceString(text); }

}  // namespace app

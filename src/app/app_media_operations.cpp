// The image operations of the bridge: fetch a network image, read a cached
// one, make a blank PNG, store a JPEG data URL. Cached images live in the
// user's own cache folder and are addressed under the window's asset origin.
#include <string>

#include "app/app.h"
#include "lib/cipher.h"
#include "lib/image_cache.h"
#include "platform/http_get.h"

namespace app {

namespace {

// The custom-scheme form of the asset origin, without its final "/".
constexpr const char* kSchemeOrigin = "dalvero://app";

Lib::Result<Lib::ImageCache> Cache() {
  auto folder = Lib::UserImageCacheFolder();
  if (!folder) return std::unexpected(folder.error());
  return Lib::ImageCache{*folder, kSchemeOrigin};
}

}  // namespace

Lib::Result<std::string> App::FetchImgToBase64(const std::string& url) {
  // "scheme://host[:port]" and the rest, as the client takes them.
  auto scheme_end = url.find("://");
  if (scheme_end == std::string::npos) return Lib::InvalidArgument("unsupported address " + url);
  auto host_end = url.find_first_of("/?#", scheme_end + 3);
  std::string origin = url.substr(0, host_end);
  std::string target = host_end == std::string::npos ? "/" : url.substr(host_end);
  if (target.starts_with("?")) target.insert(0, "/");
  if (auto fragment = target.find('#'); fragment != std::string::npos) target.resize(fragment);
  if (target.empty()) target = "/";
  auto reply = Platform::HttpGet(origin, target);
  if (!reply) return std::unexpected(reply.error());
  return Lib::Base64Encode(reply->body);
}

std::string App::FetchImgToBase64Local(const std::string& address) {
  auto cache = Cache();
  return cache ? Lib::FetchImgToBase64Local(*cache, address) : std::string();
}

Lib::Result<std::string> App::NewImg(double width, double height) {
  auto cache = Cache();
  if (!cache) return std::unexpected(cache.error());
  return Lib::NewImg(*cache, width, height);
}

Lib::Result<std::string> App::WriteToCache(const std::string& dataurl) {
  auto cache = Cache();
  if (!cache) return std::unexpected(cache.error());
  return Lib::WriteToCache(*cache, dataurl);
}

}  // namespace app

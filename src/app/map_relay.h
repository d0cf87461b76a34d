// The map provider's script loader and resources, relayed through the web
// view's own asset origin: every "https://" address in a relayed body is
// rewritten to the origin, so whatever the provider's script loads later
// comes back here too. Stateless apart from its settings; thread-safe.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "app/asset_http.h"
#include "build_settings.h"
#include "lib/result.h"

namespace app {

// Where the provider lives. Tests point these at a fake provider.
struct MapSettings {
  std::string script_host = BuildSettings::kMapScriptHost;  // "scheme://host[:port]"
  std::string main_domain = BuildSettings::kMapMainDomain;
  std::string static_domain = BuildSettings::kMapStaticDomain;
  std::string ca_file;  // empty: the system's certificate store
};

class MapRelay {
 public:
  MapRelay(MapSettings settings, AssetOrigin origin) : settings_(std::move(settings)), origin_(std::move(origin)) {}

  // Answers a request for the script loader ("/baidu/api") or for an
  // address on one of the provider's domains. False: not a map request,
  // nothing written.
  bool Serve(AssetResponse& w, const AssetRequest& r) const;

  // The script loader's body for the user's access key (escaped into the
  // query, so a key cannot add parameters or change the address).
  Lib::Result<std::string> FetchScriptLoader(const std::string& access_key) const;

  // Every "https://" in `text` pointed at the asset origin's http form.
  std::string ToOrigin(const std::string& text) const;

 private:
  // The provider address an asset URL stands for, if it names one of the
  // provider's hosts.
  std::optional<std::pair<std::string, std::string>> ProviderAddress(const std::string& url) const;
  void Relay(AssetResponse& w, const std::string& origin, const std::string& target) const;

  MapSettings settings_;
  AssetOrigin origin_;
};

}  // namespace app

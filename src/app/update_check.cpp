/*
 * Builds the HTTPS origin, adding the port only when it is not 443, and returns the body of GET
 * /update.
 */
#include "app/update_check.h"

#include "platform/http_get.h"

namespace app {

Lib::Result<std::string> FetchUpdateNotice(const UpdateSettings& settings) {
  std::string origin = "https://" + settings.host;
  if (settings.port != 443) origin += ":" + std::to_string(settings.port);
  auto reply = Platform::HttpGet(origin, "/update", {settings.ca_file});
  if (!reply) return std::unexpected(reply.error());
  return std::move(reply->body);
}

}  // namespace app

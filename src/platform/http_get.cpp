#include "platform/http_get.h"

#include <httplib.h>

namespace Platform {

Lib::Result<HttpReply> HttpGet(const std::string& origin, const std::string& target, const HttpGetOptions& options) {
  httplib::Client client(origin);
  if (!client.is_valid()) return Lib::Fail("invalid address " + origin);
  // The target was escaped by whoever built it; a second pass would change it.
  client.set_url_encode(false);
  client.set_follow_location(true);
  client.enable_server_certificate_verification(true);
  if (!options.ca_file.empty()) client.set_ca_cert_path(options.ca_file.c_str());

  auto result = client.Get(target.c_str());
  if (!result) return Lib::Fail("Get \"" + origin + target + "\": " + httplib::to_string(result.error()));
  return HttpReply{result->status, std::move(result->body)};
}

}  // namespace Platform

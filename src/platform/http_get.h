// Outgoing HTTP GET for the map relay and the update check, over
// cpp-httplib's client. HTTPS peers are always verified: against the
// system's certificate store, or against one CA file when a caller (a test)
// names it. Redirects are followed. Thread-safe: each call has its own client.
#pragma once

#include <string>

#include "lib/result.h"

namespace Platform {

struct HttpGetOptions {
  std::string ca_file;  // empty: the system store
};

struct HttpReply {
  int status = 0;
  std::string body;
};

// GET `target` (path and query, sent as given) from `origin`
// ("scheme://host[:port]"). The status is reported, never judged: only a
// failed exchange is an error, whose text names what failed.
Lib::Result<HttpReply> HttpGet(const std::string& origin, const std::string& target,
                               const HttpGetOptions& options = {});

}  // namespace Platform

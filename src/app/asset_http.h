// Transport-neutral request and response of the web view's asset server:
// the native URI scheme and browser mode both translate to and from these.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace app {

struct AssetRequest {
  std::string method;     // "GET", "POST", ...
  std::string url;        // the full URL as the page asked for it, scheme and host included
  std::string path;       // decoded path, beginning with "/"
  std::string raw_query;  // the query text after "?", as sent
  std::multimap<std::string, std::string> headers;
  std::string body;
};

struct AssetResponse {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  void SetHeader(const std::string& name, const std::string& value) {
    for (auto& [n, v] : headers)
      if (n == name) {
        v = value;
        return;
      }
    headers.emplace_back(name, value);
  }
};

// The two forms under which the page addresses the program's own assets.
// Relayed content is always rewritten to the http form.
struct AssetOrigin {
  std::string scheme_form;  // "dalvero://app" in the window
  std::string http_form;    // "http://127.0.0.1:PORT"
};

}  // namespace app

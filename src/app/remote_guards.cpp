// Request checks of the remote server: session cookie and outside token.
#include <string_view>

#include "app/remote_routes.h"
#include "lib/ascii_case.h"

namespace app {

namespace {

// The first "QOV" cookie of the request, or an empty text.
std::string SessionCookie(const httplib::Request& req) {
  for (std::size_t i = 0, n = req.get_header_value_count("Cookie"); i < n; ++i) {
    const std::string line = req.get_header_value("Cookie", i);
    std::string_view header = line;
    while (!header.empty()) {
      auto semi = header.find(';');
      std::string_view pair = header.substr(0, semi);
      header = semi == std::string_view::npos ? std::string_view() : header.substr(semi + 1);
      while (!pair.empty() && pair.front() == ' ') pair.remove_prefix(1);
      auto eq = pair.find('=');
      if (eq == std::string_view::npos || pair.substr(0, eq) != kSessionCookie) continue;
      std::string_view value = pair.substr(eq + 1);
      while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
      return std::string(value);
    }
  }
  return {};
}

}  // namespace

bool FromForeignOrigin(const httplib::Request& req) {
  if (req.method == "GET" || req.method == "HEAD" || req.method == "OPTIONS") return false;
  if (!req.has_header("Origin")) return false;  // not sent by a page: an outside program
  std::string origin = Lib::AsciiLower(req.get_header_value("Origin"));
  constexpr std::string_view kScheme = "http://";
  // "null" (sandboxed or local pages) and other schemes are foreign too.
  if (!origin.starts_with(kScheme)) return true;
  return origin.substr(kScheme.size()) != Lib::AsciiLower(req.get_header_value("Host"));
}

void RefuseForeignOrigin(httplib::Response& res) {
  res.status = 403;
  res.set_content("不接受来自其他网站的请求", "text/plain; charset=utf-8");
}

void SetCorsHeaders(httplib::Response& res) {
  res.set_header("Access-Control-Allow-Origin", "*");
  res.set_header("Access-Control-Allow-Methods", "GET, POST, OPTIONS");
  res.set_header("Access-Control-Allow-Headers", "Content-Type");
}

Platform::RouteHandler checkCookieMiddleware(App& app, Platform::RouteHandler next) {
  return
      [&app, next = std::move(next)](const httplib::Request& req, httplib::Response& res, Platform::RequestBody& body) {
        SetCorsHeaders(res);
        if (FromForeignOrigin(req)) return RefuseForeignOrigin(res);
        std::string cookie = SessionCookie(req);
        if (!cookie.empty() && app.rs()->CheckCookie(cookie)) {
          next(req, res, body);
          return;
        }
        res.set_redirect("/", 307);
      };
}

Platform::RouteHandler checkTokenMiddleware(App& app, std::shared_ptr<GuessBrake> brake, Platform::RouteHandler next) {
  return [&app, brake = std::move(brake), next = std::move(next)](const httplib::Request& req, httplib::Response& res,
                                                                  Platform::RequestBody& body) {
    SetCorsHeaders(res);
    if (FromForeignOrigin(req)) return RefuseForeignOrigin(res);
    std::string token = req.get_header_value("token");  // header names ignore case
    if (token.empty()) return Answer(res, "请配置token属性");
    constexpr const char* kWrongToken = "token检查失败";
    if (!brake->MayTry(req.remote_addr)) return Answer(res, kWrongToken);
    if (!app.rs()->CheckToken(token)) {
      brake->Failed(req.remote_addr);
      return Answer(res, kWrongToken);
    }
    brake->Succeeded(req.remote_addr);
    next(req, res, body);
  };
}

}  // namespace app

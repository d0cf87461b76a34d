#include "app/map_relay.h"

#include <cctype>

#include "app/operation_answers.h"
#include "lib/ascii_case.h"
#include "lib/percent_encoding.h"
#include "platform/http_get.h"

namespace app {

namespace {

constexpr std::string_view kSecure = "https://";

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  if (from.empty()) return;
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

bool OnDomain(std::string_view host_as_sent, std::string_view domain_as_set) {
  if (domain_as_set.empty()) return false;
  std::string host = Lib::AsciiLower(host_as_sent);
  std::string domain = Lib::AsciiLower(domain_as_set);
  if (host == domain) return true;
  return host.size() > domain.size() && host.ends_with(domain) && host[host.size() - domain.size() - 1] == '.';
}

bool PlainHostName(std::string_view host) {
  if (host.empty()) return false;
  for (unsigned char c : host)
    if (!std::isalnum(c) && c != '.' && c != '-') return false;
  return true;
}

bool PlainPort(std::string_view port) {
  if (port.empty() || port.size() > 5) return false;
  for (unsigned char c : port)
    if (!std::isdigit(c)) return false;
  return true;
}

}  // namespace

std::string MapRelay::ToOrigin(const std::string& text) const {
  // In the window the http form is empty: "/" then resolves against the
  // page's own origin, which is just as good.
  std::string out = text;
  ReplaceAll(out, kSecure, origin_.http_form + "/");
  return out;
}

std::optional<std::pair<std::string, std::string>> MapRelay::ProviderAddress(const std::string& url) const {
  std::string address = url;
  for (const std::string* form : {&origin_.scheme_form, &origin_.http_form})
    if (!form->empty()) ReplaceAll(address, *form + "/", kSecure);
  if (!address.starts_with(kSecure)) return std::nullopt;

  // Only the provider's own hosts are fetched, whatever else the address holds.
  std::size_t host_end = address.find_first_of("/?", kSecure.size());
  if (host_end == std::string::npos) host_end = address.size();
  std::string authority = address.substr(kSecure.size(), host_end - kSecure.size());
  std::string host = authority;
  if (auto colon = authority.find(':'); colon != std::string::npos) {
    if (!PlainPort(std::string_view(authority).substr(colon + 1))) return std::nullopt;
    host = authority.substr(0, colon);
  }
  if (!PlainHostName(host)) return std::nullopt;
  if (!OnDomain(host, settings_.main_domain) && !OnDomain(host, settings_.static_domain)) return std::nullopt;

  std::string target = address.substr(host_end);
  if (target.empty() || target.front() != '/') target.insert(0, "/");
  return std::make_pair(std::string(kSecure) + authority, Lib::PercentEncode(target, Lib::UrlPart::PassedOnText));
}

void MapRelay::Relay(AssetResponse& w, const std::string& origin, const std::string& target) const {
  Platform::HttpGetOptions options{settings_.ca_file};
  auto reply = Platform::HttpGet(origin, target, options);
  if (!reply) {
    w.status = 400;
    w.body = ErrorText(reply.error().text);
    return;
  }
  // The provider's own status is not passed on: the page only needs the body.
  w.status = 200;
  w.body = ToOrigin(reply->body);
}

bool MapRelay::Serve(AssetResponse& w, const AssetRequest& r) const {
  if (r.path == "/baidu/api") {
    Relay(w, settings_.script_host, "/api?" + Lib::PercentEncode(r.raw_query, Lib::UrlPart::PassedOnText));
    return true;
  }
  auto address = ProviderAddress(r.url);
  if (!address) return false;
  Relay(w, address->first, address->second);
  return true;
}

Lib::Result<std::string> MapRelay::FetchScriptLoader(const std::string& access_key) const {
  Platform::HttpGetOptions options{settings_.ca_file};
  auto reply = Platform::HttpGet(settings_.script_host,
                                 "/api?v=3.0&ak=" + Lib::PercentEncode(access_key, Lib::UrlPart::QueryValue), options);
  if (!reply) return std::unexpected(reply.error());
  return std::move(reply->body);
}

}  // namespace app

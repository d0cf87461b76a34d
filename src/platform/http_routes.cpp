#include "platform/http_routes.h"

#include "lib/percent_encoding.h"

namespace Platform {

httplib::ContentReceiver RequestBody::Counted(const httplib::ContentReceiver& receiver) {
  return [this, &receiver](const char* data, std::size_t n) {
    received_ += n;
    if (received_ > limit_) {
      too_large_ = true;
      return false;
    }
    return receiver(data, n);
  };
}

bool RequestBody::Read(const httplib::ContentReceiver& receiver) {
  if (!reader_) return true;
  if (multipart_) return false;
  consumed_ = (*reader_)(Counted(receiver));
  return consumed_;
}

bool RequestBody::ReadMultipart(const httplib::MultipartContentHeader& header,
                                const httplib::ContentReceiver& receiver) {
  if (!reader_) return true;
  if (!multipart_) return false;
  consumed_ = (*reader_)(header, Counted(receiver));
  return consumed_;
}

Lib::Result<std::string> RequestBody::ReadAll(std::size_t max) {
  std::string body;
  bool over = false;
  bool ok = Read([&](const char* data, std::size_t n) {
    if (body.size() + n > max) {
      over = true;
      return false;
    }
    body.append(data, n);
    return true;
  });
  if (over) return Lib::Fail("http: request body too large");
  if (!ok) return Lib::Fail("http: reading the request body failed");
  return body;
}

void RouteTable::Handle(std::string pattern, RouteHandler handler, bool ranged) {
  for (auto& route : routes_) {
    if (route.pattern == pattern) {
      route.handler = std::move(handler);
      route.ranged = ranged;
      return;
    }
  }
  routes_.push_back(Route{std::move(pattern), std::move(handler), ranged});
}

const Route* RouteTable::Match(std::string_view path) const {
  const Route* best = nullptr;
  for (const auto& route : routes_) {
    const std::string& p = route.pattern;
    bool hit = p.ends_with('/') ? path.starts_with(p) : path == p;
    if (hit && (!best || p.size() > best->pattern.size())) best = &route;
  }
  return best;
}

std::string EscapePath(std::string_view path) { return Lib::PercentEncode(path, Lib::UrlPart::Path); }

}  // namespace Platform

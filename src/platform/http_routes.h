// Route table of our HTTP servers and the pieces a handler works with.
// Patterns follow one rule: a pattern ending in "/" matches every path that
// begins with it, any other pattern only its own path; the longest matching
// pattern wins. Paths are matched after cleaning (Lib::CleanPath).
//
// A table is filled once and then only read, so one table may serve many
// servers and threads at once without a lock.
#pragma once

#include <httplib.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/result.h"

namespace Platform {

// The body of one request, read on demand. A handler that does not read it
// leaves it on the connection, which is then closed after the answer.
// Reading stops with TooLarge() once more than the server's bound arrives.
class RequestBody {
 public:
  // `reader` is null when the request carries no body. httplib hands a
  // multipart body only part by part, so for one (`multipart`) Read refuses.
  RequestBody(const httplib::ContentReader* reader, std::size_t limit, bool multipart = false)
      : reader_(reader), limit_(limit), multipart_(multipart) {}

  bool Present() const { return reader_ != nullptr; }
  // Whether the whole body has been read off the connection.
  bool Consumed() const { return consumed_; }
  bool TooLarge() const { return too_large_; }
  std::size_t Limit() const { return limit_; }

  // Streams the raw body; false when reading failed, `receiver` refused or
  // the body is multipart.
  bool Read(const httplib::ContentReceiver& receiver);
  // Streams the parts of a multipart body: `header` once per part, then
  // `receiver` for its content. False on a malformed body or a refusal.
  bool ReadMultipart(const httplib::MultipartContentHeader& header, const httplib::ContentReceiver& receiver);
  // The whole body in memory, at most `max` bytes.
  Lib::Result<std::string> ReadAll(std::size_t max);

 private:
  httplib::ContentReceiver Counted(const httplib::ContentReceiver& receiver);

  const httplib::ContentReader* reader_;
  std::size_t limit_;
  bool multipart_;
  std::size_t received_ = 0;
  bool consumed_ = false;
  bool too_large_ = false;
};

using RouteHandler = std::function<void(const httplib::Request&, httplib::Response&, RequestBody&)>;

struct Route {
  std::string pattern;
  RouteHandler handler;
  // Whether the answer is a stored file that byte ranges may cut; other
  // handlers see requests with their Range header ignored.
  bool ranged = false;
};

class RouteTable {
 public:
  // A second registration of the same pattern replaces the first.
  void Handle(std::string pattern, RouteHandler handler, bool ranged = false);
  // The route for a cleaned path, or null when no pattern matches.
  const Route* Match(std::string_view path) const;
  bool Empty() const { return routes_.empty(); }

 private:
  std::vector<Route> routes_;
};

// `path` percent-encoded for a Location header: bytes outside the URL's
// unreserved and path characters are escaped, so no header can be forged.
std::string EscapePath(std::string_view path);

}  // namespace Platform

// Web settings record: a folder, a port, a host and a token, with a blocking
// server over a route table. Nothing in the program creates one at start-up;
// the bridge's GetSocketPort/GetSocketToken read it when it exists.
// Not thread-safe: the owner sets the fields before sharing the record.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "lib/result.h"
#include "platform/http_routes.h"
#include "platform/http_server.h"

namespace Editor {

struct EditorWeb {
  std::string path;
  int port = 0;
  std::string host;
  std::string token;

  const std::string& GetPath() const { return path; }
  int GetPort() const { return port; }
  const std::string& GetToken() const { return token; }

  // Makes sure the folder `path` exists (missing parents too, mode 0755),
  // then serves `routes` on host:port, blocking while it serves. A port that
  // cannot be listened on is followed by the next, 11 ports in all; the last
  // failure is returned. `serving` is told the server once it listens, so
  // another thread can Close() it; `port` is left at the port served.
  Lib::Status Init(std::shared_ptr<const Platform::RouteTable> routes,
                   const std::function<void(Platform::HttpServer&)>& serving = {});
};

}  // namespace Editor

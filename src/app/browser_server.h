// Browser mode: serves the carried front end, the asset loader and the
// bridge over HTTP on 127.0.0.1 only, so the designer runs in an ordinary
// browser (tests, scripts, machines without a display).
//
//   POST /bridge/call      {"name", "args"}  -> {"result"} | 400 {"error"}
//   POST /bridge/emit      {"name", "data", "client"} -> the event bus
//   POST /bridge/runtime   {"name", "args"}  -> window functions of the page
//   GET  /bridge/catalogue -> the operations, for the page's wrappers
//   GET  /bridge/events    -> Server-Sent Events, one {"name","data"} each
//
// Every request needs the run's token (header X-Dalvero-Token, or the cookie
// set by a first load with ?token=T) and a loopback Host header.
#pragma once

#include <memory>
#include <string>

#include "app/app.h"
#include "app/browser_shell_runtime.h"
#include "lib/result.h"

namespace app {

struct BrowserServerOptions {
  int port = 0;                    // 0: any free port
  std::string token;               // empty: a random one
  std::string dialog_answers_path;  // empty: dialogs fail at once
};

class BrowserServer {
 public:
  explicit BrowserServer(BrowserServerOptions options);
  ~BrowserServer();

  // Binds 127.0.0.1; the port and token are known after this.
  Lib::Status Bind();
  int Port() const;
  const std::string& Token() const;
  std::string Url() const;  // http://127.0.0.1:PORT/?token=T

  // Runs start-up on its own thread and serves until Stop() or a confirmed quit.
  void Run();
  void Stop();

  App& Application();
  BrowserShellRuntime& Runtime();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace app

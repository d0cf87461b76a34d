// Browser mode: serves the carried front end, the asset loader and the
// bridge over HTTP on 127.0.0.1 only, so the designer runs in an ordinary
// browser (tests, scripts, machines without a display). Like the window it
// only moves bytes; the bridge host (app/bridge_host.h) answers.
//
//   POST /bridge/call      {"name", "args"}  -> {"result"} | 400 {"error"}
//   POST /bridge/emit      {"name", "data", "client"} -> the event bus
//   POST /bridge/runtime   {"name", "args"}  -> the catalogue's window functions
//   GET  /bridge/catalogue -> the operations, for the page's wrappers
//   GET  /bridge/events    -> Server-Sent Events, one {"name","data"} each
//
// Every request needs the run's token (header X-Dalvero-Token, or the cookie
// set by a first load with ?token=T) and a loopback Host header.
#pragma once

#include <memory>
#include <string>

#include "app/app.h"
#include "app/command_line.h"
#include "browser/browser_shell_runtime.h"
#include "lib/result.h"

namespace browser {

class BrowserServer {
 public:
  explicit BrowserServer(app::BrowserServerOptions options);
  ~BrowserServer();

  // Binds 127.0.0.1; the port and token are known after this.
  Lib::Status Bind();
  int Port() const;
  const std::string& Token() const;
  std::string Url() const;  // http://127.0.0.1:PORT/?token=T

  // Runs start-up on its own thread and serves until Stop() or a confirmed quit.
  void Run();
  void Stop();

  app::App& Application();
  BrowserShellRuntime& Runtime();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace browser

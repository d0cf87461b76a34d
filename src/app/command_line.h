// The program's command line:
//   dalvero [--new-window] [FILE.QOVE | FILE.QOVC]
//   dalvero --display FILE.QOVC [--password-file F] [--fullscreen]
//           [--play loop|random] [--interval N] [--remote [--port N] [--host A]]
//   dalvero --serve [--port N] [--token T] [--dialog-answers FILE] [FILE]
//   dalvero --self-test SCREENSHOT.png
//   dalvero --help | --version
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/launch_file.h"
#include "lib/result.h"

namespace app {

// Browser mode's settings (src/browser/browser_server.h).
struct BrowserServerOptions {
  int port = 0;                     // 0: any free port
  std::string token;                // empty: a random one
  std::string dialog_answers_path;  // empty: dialogs fail at once
};

struct CommandLine {
  bool help = false;
  bool version = false;
  bool serve = false;
  BrowserServerOptions browser;
  std::string self_test_png;
  // Open an independent window even when one is running already.
  bool new_window = false;
  std::optional<LaunchFile> file;
};

// `args` without the program name. The error text says what is wrong.
// A file must exist and be a project or view code file; its path is made
// absolute, because a running window may take it over from another folder.
// --display gives the file a KioskStart; the password file is read here, so
// a bad one stops the program before any window opens. --port after
// --remote is the remote service's port, before it browser mode's.
Lib::Result<CommandLine> ParseCommandLine(const std::vector<std::string>& args);

// The --help text; `with_window` adds the options of the desktop window.
std::string UsageText(bool with_window);

}  // namespace app

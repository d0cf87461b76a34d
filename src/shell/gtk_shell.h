// The desktop window: GTK 3 + WebKitGTK 4.1. Every GTK and WebKit call of
// the program lives below src/shell/.
#pragma once

#include <gtk/gtk.h>

#include <optional>
#include <string>

#include "app/launch_file.h"
#include "lib/result.h"

namespace shell {

struct WindowOptions {
  // Diagnostic run: load the page, make one bridge round trip, check that a
  // font covers Chinese text, write a screenshot of the page to this PNG
  // path, report and close.
  std::string self_test_png;
  // Run beside an already running window instead of handing over to it.
  bool new_window = false;
  // The file to open, from the command line.
  std::optional<app::LaunchFile> file;
};

// Opens the window of the primary instance and runs until it has closed.
// Files and activations that later launches send to `application` reach
// this window.
Lib::Status RunDesktopWindow(GtkApplication* application, const WindowOptions& options);

}  // namespace shell

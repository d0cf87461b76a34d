// The desktop window: GTK 3 + WebKitGTK 4.1. Every GTK and WebKit call of
// the program lives below src/shell/.
#pragma once

#include <string>

#include "lib/result.h"

namespace shell {

struct WindowOptions {
  // Diagnostic run: load the page, make one bridge round trip, write a
  // screenshot of the page to this PNG path, report and close.
  std::string self_test_png;
};

// Opens the window and runs until it has closed.
Lib::Status RunDesktopWindow(int argc, char** argv, const WindowOptions& options);

}  // namespace shell

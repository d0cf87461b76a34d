// One running program per user session: a launch while a window is open
// hands its file (or just a wish to see the window) to that window over
// D-Bus and ends, so two programs never share the same caches. Without a
// session bus, with --new-window or --self-test every launch runs on its own.
#pragma once

#include "lib/result.h"
#include "shell/gtk_shell.h"

namespace shell {

// The desktop's name of the program: D-Bus name, desktop entry and icon.
inline constexpr const char* kApplicationId = "app.dalvero.Dalvero";

Lib::Status RunDesktopApplication(int argc, char** argv, const WindowOptions& options);

}  // namespace shell

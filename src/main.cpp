// Entry point: the desktop window, or browser mode (`--serve`) for tests,
// scripts and machines without a display.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "browser/browser_server.h"
#include "build_settings.h"
#ifdef DALVERO_HAVE_SHELL
#include "shell/desktop_application.h"
#endif

namespace {

#ifdef DALVERO_HAVE_SHELL
constexpr bool kWithWindow = true;
#else
constexpr bool kWithWindow = false;
#endif

bool HaveDisplay() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wayland && *wayland);
}

bool Unattended(const app::CommandLine& command) { return command.file && command.file->Kiosk; }

int RunBrowserMode(const app::CommandLine& command) {
  browser::BrowserServer server(command.browser);
  if (auto bound = server.Bind(); !bound) {
    std::fprintf(stderr, "Error: %s\n", bound.error().text.c_str());
    return 1;
  }
  if (command.file) server.Application().HandLaunchFile(*command.file);
  std::printf("Dalvero serving on %s\n", server.Url().c_str());
  std::fflush(stdout);
  server.Run();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  auto parsed = app::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed) {
    std::fprintf(stderr, "dalvero: %s\n\n%s", parsed.error().text.c_str(), app::UsageText(kWithWindow).c_str());
    return 2;
  }
  const app::CommandLine& command = *parsed;
  if (command.help) {
    std::fputs(app::UsageText(kWithWindow).c_str(), stdout);
    return 0;
  }
  if (command.version) {
    std::printf("dalvero %s\n", BuildSettings::kVersion);
    return 0;
  }
  if (command.serve) return RunBrowserMode(command);
#ifdef DALVERO_HAVE_SHELL
  if (HaveDisplay()) {
    shell::WindowOptions window;
    window.self_test_png = command.self_test_png;
    window.new_window = command.new_window;
    window.file = command.file;
    auto ran = shell::RunDesktopApplication(argc, argv, window);
    if (!ran) std::fprintf(stderr, "Error: %s\n", ran.error().text.c_str());
    // A failed diagnostic run must be visible to the script that started it.
    return ran || command.self_test_png.empty() ? 0 : 1;
  }
  if (!command.self_test_png.empty() || Unattended(command)) {
    // An unattended view waits for the display (its unit starts it again)
    // rather than serving a browser nobody looks at.
    std::fprintf(stderr, "Error: %s needs a display\n", Unattended(command) ? "--display" : "--self-test");
    return 1;
  }
  std::fprintf(stderr, "No display found: starting browser mode instead of the window.\n");
#else
  if (!command.self_test_png.empty() || Unattended(command)) {
    std::fprintf(stderr, "Error: this build has no desktop window\n");
    return 1;
  }
  std::fprintf(stderr, "This build has no desktop window: starting browser mode.\n");
#endif
  std::fflush(stdout);
  return RunBrowserMode(command);
}

// Entry point: the desktop window, or browser mode (`--serve`) for tests,
// scripts and machines without a display.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/browser_server.h"
#ifdef DALVERO_HAVE_SHELL
#include "shell/gtk_shell.h"
#endif

namespace {

struct CommandLine {
  bool serve = false;
  app::BrowserServerOptions browser;
  std::string self_test_png;
};

const char kUsage[] =
    "usage: dalvero [--serve [--port N] [--token T] [--dialog-answers FILE]]\n"
#ifdef DALVERO_HAVE_SHELL
    "       dalvero --self-test SCREENSHOT.png   (open the window, check the page and the bridge, exit)\n"
#endif
    ;

bool ParseCommandLine(int argc, char** argv, CommandLine& out) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto value = [&](std::string& into) {
      if (i + 1 >= argc) return false;
      into = argv[++i];
      return true;
    };
    std::string text;
    if (arg == "--serve") {
      out.serve = true;
    } else if (arg == "--port" && value(text)) {
      char* end = nullptr;
      long port = std::strtol(text.c_str(), &end, 10);
      if (*end != '\0' || port < 1 || port > 65535) return false;
      out.browser.port = static_cast<int>(port);
    } else if (arg == "--token" && value(out.browser.token)) {
      if (out.browser.token.empty()) return false;
    } else if (arg == "--dialog-answers" && value(out.browser.dialog_answers_path)) {
    } else if (arg == "--self-test" && value(out.self_test_png)) {
    } else {
      return false;
    }
  }
  return true;
}

bool HaveDisplay() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wayland && *wayland);
}

int RunBrowserMode(const app::BrowserServerOptions& options) {
  app::BrowserServer server(options);
  if (auto bound = server.Bind(); !bound) {
    std::fprintf(stderr, "Error: %s\n", bound.error().text.c_str());
    return 1;
  }
  std::printf("Dalvero serving on %s\n", server.Url().c_str());
  std::fflush(stdout);
  server.Run();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CommandLine command;
  if (!ParseCommandLine(argc, argv, command)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (command.serve) return RunBrowserMode(command.browser);
#ifdef DALVERO_HAVE_SHELL
  if (HaveDisplay()) {
    shell::WindowOptions window;
    window.self_test_png = command.self_test_png;
    auto ran = shell::RunDesktopWindow(argc, argv, window);
    if (!ran) std::fprintf(stderr, "Error: %s\n", ran.error().text.c_str());
    // A failed diagnostic run must be visible to the script that started it.
    return ran || command.self_test_png.empty() ? 0 : 1;
  }
  if (!command.self_test_png.empty()) {
    std::fprintf(stderr, "Error: --self-test needs a display\n");
    return 1;
  }
  std::fprintf(stderr, "No display found: starting browser mode instead of the window.\n");
#else
  if (!command.self_test_png.empty()) {
    std::fprintf(stderr, "Error: this build has no desktop window to test\n");
    return 1;
  }
  std::fprintf(stderr, "This build has no desktop window: starting browser mode.\n");
#endif
  std::fflush(stdout);
  return RunBrowserMode(command.browser);
}

/*
 * Turns the program's argument list into a CommandLine: flags, browser-mode settings, at most one
 * file and, for --display, an unattended view's settings. Arguments are read left to right;
 * options that take a value consume the next argument, and the first error ends parsing with its
 * message. Kiosk settings are collected aside and checked after the loop, since they only count
 * once --display has named a view code file. UsageText gives the matching help.
 */
#include "app/command_line.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace app {

namespace {

// LaunchFileKind decides the kind, and an unrecognised one is refused before the disk is touched;
// the path must name an existing regular file and is returned absolute and lexically normal, so
// sub/../p.QOVE from directory d becomes d/p.QOVE.
Lib::Result<LaunchFile> FileToOpen(const std::string& arg) {
  auto kind = LaunchFileKind(arg);
  if (!kind) return Lib::Fail(arg + ": not a project (.QOVE) or view code (.QOVC) file");
  std::error_code ec;
  if (!std::filesystem::is_regular_file(arg, ec)) return Lib::Fail(arg + ": no such file");
  auto absolute = std::filesystem::absolute(arg, ec);
  if (ec) return Lib::Fail(arg + ": " + ec.message());
  LaunchFile file;
  file.Path = absolute.lexically_normal().string();
  file.Kind = *kind;
  return file;
}

// Parses base 10 and refuses empty text, any trailing character or a value outside low..high: for
// 1..65535, "80x" stops at x and "0" is too low. strtol also skips leading spaces and takes a
// sign, so " +80" gives 80.
Lib::Result<int> NumberIn(const std::string& option, const std::string& text, long low, long high) {
  char* end = nullptr;
  long n = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || n < low || n > high)
    return Lib::Fail(option + " needs a number from " + std::to_string(low) + " to " + std::to_string(high) + ", got " +
                     text);
  return static_cast<int>(n);
}

// The options that only an unattended view takes.
bool KioskOption(const std::string& arg) {
  // --port is not listed because --serve takes it too; where its value goes depends on --remote.
  return arg == "--password-file" || arg == "--fullscreen" || arg == "--play" || arg == "--interval" ||
         arg == "--remote" || arg == "--host";
}

}  // namespace

Lib::Result<CommandLine> ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine out;
  KioskStart kiosk;
  std::string kiosk_option;  // the first one given, for the message when --display is missing
  std::string password_file;
  bool display = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Advances i past the value so the loop does not read it again; at the end of the list the
    // option is refused, naming what it needs.
    auto value = [&](const char* what) -> Lib::Result<std::string> {
      if (i + 1 >= args.size()) return Lib::Fail(arg + " needs " + what);
      return args[++i];
    };
    auto number = [&](const char* what, long low, long high) -> Lib::Result<int> {
      auto text = value(what);
      if (!text) return std::unexpected(text.error());
      return NumberIn(arg, *text, low, high);
    };
    auto take_file = [&](const std::string& path) -> Lib::Status {
      if (out.file) return Lib::Fail("only one file can be opened at a time");
      auto file = FileToOpen(path);
      if (!file) return std::unexpected(file.error());
      out.file = std::move(*file);
      return {};
    };
    // Noted before the option is handled, so the message names the first kiosk option even when
    // others follow.
    if (KioskOption(arg) && kiosk_option.empty()) kiosk_option = arg;
    if (arg == "--help" || arg == "-h") {
      out.help = true;
    } else if (arg == "--version") {
      out.version = true;
    } else if (arg == "--serve") {
      out.serve = true;
    } else if (arg == "--new-window") {
      out.new_window = true;
    } else if (arg == "--port") {
      // The port goes to the remote service only if --remote came earlier: --remote --port 6000
      // sets RemotePort, while --port 6000 --remote sets the browser port.
      auto port = number("a port number", 1, 65535);
      if (!port) return std::unexpected(port.error());
      (kiosk.Remote ? kiosk.RemotePort : out.browser.port) = *port;
    } else if (arg == "--token") {
      auto text = value("a token");
      if (!text) return std::unexpected(text.error());
      if (text->empty()) return Lib::Fail("--token must not be empty");
      out.browser.token = *text;
    } else if (arg == "--dialog-answers") {
      auto text = value("a file");
      if (!text) return std::unexpected(text.error());
      out.browser.dialog_answers_path = *text;
    } else if (arg == "--self-test") {
      auto text = value("a screenshot path");
      if (!text) return std::unexpected(text.error());
      out.self_test_png = *text;
    } else if (arg == "--display") {
      auto text = value("a view code file (.QOVC)");
      if (!text) return std::unexpected(text.error());
      // --display fills the same single file slot as a bare file name, then insists on view code.
      if (auto taken = take_file(*text); !taken) return std::unexpected(taken.error());
      if (out.file->Kind != kLaunchFileViewCode)
        return Lib::Fail("--display needs a view code file (.QOVC), got " + *text);
      display = true;
    } else if (arg == "--password-file") {
      auto text = value("a file");
      if (!text) return std::unexpected(text.error());
      password_file = *text;
    } else if (arg == "--fullscreen" || arg == "--remote") {
      (arg == "--remote" ? kiosk.Remote : kiosk.Fullscreen) = true;
    } else if (arg == "--play") {
      auto text = value("loop or random");
      if (!text) return std::unexpected(text.error());
      if (*text != "loop" && *text != "random") return Lib::Fail("--play needs loop or random, got " + *text);
      kiosk.Play = *text;
    } else if (arg == "--interval") {
      auto seconds = number("a number of seconds", 1, 99);
      if (!seconds) return std::unexpected(seconds.error());
      kiosk.Interval = *seconds;
    } else if (arg == "--host") {
      auto text = value("an address");
      if (!text) return std::unexpected(text.error());
      if (text->empty()) return Lib::Fail("--host must not be empty");
      kiosk.RemoteHost = *text;
    } else if (arg.starts_with("-") && arg != "-") {
      return Lib::Fail("unknown option " + arg);
    } else if (auto taken = take_file(arg); !taken) {
      return std::unexpected(taken.error());
    }
  }
  // Without --display any kiosk option is an error naming the first one given; otherwise the
  // result returns with no kiosk settings.
  if (!display) {
    if (!kiosk_option.empty()) return Lib::Fail(kiosk_option + " needs --display FILE.QOVC");
    return out;
  }
  // The file is read only here, after the kiosk checks passed; a read failure ends parsing with
  // its error.
  if (!password_file.empty()) {
    auto password = ReadPasswordFile(password_file);
    if (!password) return std::unexpected(password.error());
    kiosk.Password = std::move(*password);
    kiosk.HasPassword = true;
  }
  out.file->Kiosk = std::move(kiosk);
  // An unattended view is a program of its own, never handed to another window.
  out.new_window = true;
  return out;
}

std::string UsageText(bool with_window) {
  std::string text = "usage: dalvero [OPTIONS] [FILE.QOVE | FILE.QOVC]\n\n";
  // The window options appear only when with_window is set; the browser options and help always
  // follow.
  if (with_window)
    text +=
        "Opens the designer window; a project file (.QOVE) opens in the designer, a view code\n"
        "file (.QOVC) in display mode. A running window takes the file over.\n\n"
        "  --new-window             open a window of its own even when one is running\n"
        "  --display FILE.QOVC      show a view unattended: no dialogs, the page it was on\n"
        "    --password-file F      its password, from a file only you can read (chmod 600)\n"
        "    --fullscreen           full screen\n"
        "    --play loop|random     play the pages (each for its own time, else the interval)\n"
        "    --interval N           seconds per page, 1 to 99 (default 5)\n"
        "    --remote               start the remote service\n"
        "      --port N             its first port to try (default 50520)\n"
        "      --host A             its address (default 127.0.0.1; 0.0.0.0 for every one)\n"
        "  --self-test SHOT.png     open the window, check page, bridge and fonts, save a\n"
        "                           screenshot, exit (status 1 on failure)\n";
  text +=
      "  --serve                  serve the designer to a browser on 127.0.0.1 instead\n"
      "    --port N               port to listen on (default: any free port)\n"
      "    --token T              access token (default: a random one)\n"
      "    --dialog-answers FILE  answers for dialogs, one a line\n"
      "  --help                   show this text\n"
      "  --version                show the version\n";
  return text;
}

}  // namespace app

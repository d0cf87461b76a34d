#include "app/command_line.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace app {

namespace {

Lib::Result<LaunchFile> FileToOpen(const std::string& arg) {
  auto kind = LaunchFileKind(arg);
  if (!kind) return Lib::Fail(arg + ": not a project (.QOVE) or view code (.QOVC) file");
  std::error_code ec;
  if (!std::filesystem::is_regular_file(arg, ec)) return Lib::Fail(arg + ": no such file");
  auto absolute = std::filesystem::absolute(arg, ec);
  if (ec) return Lib::Fail(arg + ": " + ec.message());
  return LaunchFile{absolute.lexically_normal().string(), *kind};
}

}  // namespace

Lib::Result<CommandLine> ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine out;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    auto value = [&](const char* what) -> Lib::Result<std::string> {
      if (i + 1 >= args.size()) return Lib::Fail(arg + " needs " + what);
      return args[++i];
    };
    if (arg == "--help" || arg == "-h") {
      out.help = true;
    } else if (arg == "--version") {
      out.version = true;
    } else if (arg == "--serve") {
      out.serve = true;
    } else if (arg == "--new-window") {
      out.new_window = true;
    } else if (arg == "--port") {
      auto text = value("a port number");
      if (!text) return std::unexpected(text.error());
      char* end = nullptr;
      long port = std::strtol(text->c_str(), &end, 10);
      if (text->empty() || *end != '\0' || port < 1 || port > 65535)
        return Lib::Fail("--port needs a number from 1 to 65535, got " + *text);
      out.browser.port = static_cast<int>(port);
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
    } else if (arg.starts_with("-") && arg != "-") {
      return Lib::Fail("unknown option " + arg);
    } else {
      if (out.file) return Lib::Fail("only one file can be opened at a time");
      auto file = FileToOpen(arg);
      if (!file) return std::unexpected(file.error());
      out.file = std::move(*file);
    }
  }
  return out;
}

std::string UsageText(bool with_window) {
  std::string text = "usage: dalvero [OPTIONS] [FILE.QOVE | FILE.QOVC]\n\n";
  if (with_window)
    text +=
        "Opens the designer window; a project file (.QOVE) opens in the designer, a view code\n"
        "file (.QOVC) in display mode. A running window takes the file over.\n\n"
        "  --new-window             open a window of its own even when one is running\n"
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

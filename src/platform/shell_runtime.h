// What the back end needs of the desktop shell. The GTK window, browser mode
// and tests each provide an implementation; App holds a pointer to it as its
// context handle. Every method may be called from any thread.
#pragma once

#include <string>
#include <vector>

#include "lib/result.h"
#include "platform/event_bus.h"

namespace Platform {

struct FileFilter {
  std::string display_name;  // "KML文件(*.kml)"
  std::string pattern;       // "*.kml", several separated by ";"
};

struct FileDialogOptions {
  std::string title;
  std::string default_directory;
  std::string default_filename;
  std::vector<FileFilter> filters;
};

enum class MessageKind { Info, Warning, Error, Question };

struct MessageDialogOptions {
  MessageKind kind = MessageKind::Info;
  std::string title;
  std::string message;
};

class ShellRuntime {
 public:
  virtual ~ShellRuntime() = default;

  // A chosen path, or an empty text when the user cancelled.
  virtual Lib::Result<std::string> OpenFileDialog(const FileDialogOptions& options) = 0;
  virtual Lib::Result<std::string> SaveFileDialog(const FileDialogOptions& options) = 0;
  // The answer's label ("Yes", "No", "Ok").
  virtual Lib::Result<std::string> MessageDialog(const MessageDialogOptions& options) = 0;

  virtual void WindowFullscreen() = 0;
  virtual void WindowUnfullscreen() = 0;
  // Closes the window and so ends the program (browser mode: stops serving).
  // The before-close question has been answered already.
  virtual void CloseWindow() = 0;
  virtual Lib::Status ClipboardSetText(const std::string& text) = 0;
  virtual Lib::Status OpenWithDefaultApplication(const std::string& path) = 0;

  virtual EventBus& Events() = 0;
};

}  // namespace Platform

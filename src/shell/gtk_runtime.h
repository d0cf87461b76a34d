// The shell runtime of the desktop window: native GTK dialogs, full screen,
// clipboard. Callable from any thread; GTK work is moved to the main thread.
#pragma once

#include <gtk/gtk.h>

#include "platform/shell_runtime.h"

namespace shell {

class GtkRuntime : public Platform::ShellRuntime {
 public:
  explicit GtkRuntime(GtkWindow* window) : window_(window) {}

  Lib::Result<std::string> OpenFileDialog(const Platform::FileDialogOptions& options) override;
  Lib::Result<std::string> SaveFileDialog(const Platform::FileDialogOptions& options) override;
  Lib::Result<std::string> MessageDialog(const Platform::MessageDialogOptions& options) override;
  void WindowFullscreen() override;
  void WindowUnfullscreen() override;
  void CloseWindow() override;
  Lib::Status ClipboardSetText(const std::string& text) override;
  Lib::Status OpenWithDefaultApplication(const std::string& path) override;
  Platform::EventBus& Events() override { return events_; }

 private:
  Lib::Result<std::string> FileDialog(const Platform::FileDialogOptions& options, GtkFileChooserAction action);

  GtkWindow* window_;
  bool closed_ = false;  // main thread only
  Platform::EventBus events_;
};

}  // namespace shell

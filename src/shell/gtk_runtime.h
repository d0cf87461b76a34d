// The shell runtime of the desktop window: native GTK dialogs, full screen,
// clipboard. Callable from any thread; GTK work is moved to the main thread.
#pragma once

#include <functional>

#include <gtk/gtk.h>

#include "platform/shell_runtime.h"

namespace shell {

class GtkRuntime : public Platform::ShellRuntime {
 public:
  explicit GtkRuntime(GtkWindow* window) : window_(window) {}

  // Called by Quit(): asks the before-close question, closes on agreement.
  void SetQuitHandler(std::function<void()> on_quit) { on_quit_ = std::move(on_quit); }

  Lib::Result<std::string> OpenFileDialog(const Platform::FileDialogOptions& options) override;
  Lib::Result<std::string> SaveFileDialog(const Platform::FileDialogOptions& options) override;
  Lib::Result<std::string> MessageDialog(const Platform::MessageDialogOptions& options) override;
  void WindowFullscreen() override;
  void WindowUnfullscreen() override;
  void Quit() override;
  Lib::Status ClipboardSetText(const std::string& text) override;
  Lib::Status OpenWithDefaultApplication(const std::string& path) override;
  Platform::EventBus& Events() override { return events_; }

 private:
  Lib::Result<std::string> FileDialog(const Platform::FileDialogOptions& options, GtkFileChooserAction action);

  GtkWindow* window_;
  std::function<void()> on_quit_;
  Platform::EventBus events_;
};

}  // namespace shell

// The shell runtime of browser mode: dialogs come from a scripted answers
// file, window functions are the page's own (it runs in a browser tab), and
// closing the window stops the server.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "browser/dialog_answers.h"
#include "platform/shell_runtime.h"

namespace browser {

class BrowserShellRuntime : public Platform::ShellRuntime {
 public:
  // `answers` may be null: dialogs then fail at once instead of blocking.
  explicit BrowserShellRuntime(std::unique_ptr<DialogAnswers> answers) : answers_(std::move(answers)) {}

  // What CloseWindow() does: the server stops.
  void SetCloseHandler(std::function<void()> on_close) { on_close_ = std::move(on_close); }

  Lib::Result<std::string> OpenFileDialog(const Platform::FileDialogOptions& options) override;
  Lib::Result<std::string> SaveFileDialog(const Platform::FileDialogOptions& options) override;
  Lib::Result<std::string> MessageDialog(const Platform::MessageDialogOptions& options) override;
  void WindowFullscreen() override {}
  void WindowUnfullscreen() override {}
  void CloseWindow() override;
  Lib::Status ClipboardSetText(const std::string& text) override;
  Lib::Status OpenWithDefaultApplication(const std::string& path) override;
  Platform::EventBus& Events() override { return events_; }

 private:
  Lib::Result<std::string> NextAnswer();

  std::unique_ptr<DialogAnswers> answers_;
  std::function<void()> on_close_;
  Platform::EventBus events_;
};

}  // namespace browser

// The shell runtime of browser mode: dialogs come from a scripted answers
// file, window functions are the page's own (it runs in a browser tab), and
// quitting asks the before-close question and then stops the server.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/dialog_answers.h"
#include "platform/shell_runtime.h"

namespace app {

class BrowserShellRuntime : public Platform::ShellRuntime {
 public:
  // `answers` may be null: dialogs then fail at once instead of blocking.
  explicit BrowserShellRuntime(std::unique_ptr<DialogAnswers> answers) : answers_(std::move(answers)) {}

  // Called by Quit() after the before-close hook agreed.
  void SetQuitHandler(std::function<void()> on_quit) { on_quit_ = std::move(on_quit); }

  Lib::Result<std::string> OpenFileDialog(const Platform::FileDialogOptions& options) override;
  Lib::Result<std::string> SaveFileDialog(const Platform::FileDialogOptions& options) override;
  Lib::Result<std::string> MessageDialog(const Platform::MessageDialogOptions& options) override;
  void WindowFullscreen() override {}
  void WindowUnfullscreen() override {}
  void Quit() override;
  Lib::Status ClipboardSetText(const std::string& text) override;
  Lib::Status OpenWithDefaultApplication(const std::string& path) override;
  Platform::EventBus& Events() override { return events_; }

 private:
  Lib::Result<std::string> NextAnswer();

  std::unique_ptr<DialogAnswers> answers_;
  std::function<void()> on_quit_;
  Platform::EventBus events_;
};

}  // namespace app

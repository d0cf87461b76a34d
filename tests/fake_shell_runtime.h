// A shell runtime for tests that need App started: dialogs answer with
// fixed texts, window calls do nothing, events go through a real bus.
#pragma once

#include <string>

#include "platform/shell_runtime.h"

namespace test_support {

class FakeShellRuntime : public Platform::ShellRuntime {
 public:
  Lib::Result<std::string> OpenFileDialog(const Platform::FileDialogOptions&) override { return open_answer; }
  Lib::Result<std::string> SaveFileDialog(const Platform::FileDialogOptions&) override { return save_answer; }
  Lib::Result<std::string> MessageDialog(const Platform::MessageDialogOptions&) override { return message_answer; }
  void WindowFullscreen() override {}
  void WindowUnfullscreen() override {}
  void Quit() override {}
  Lib::Status ClipboardSetText(const std::string&) override { return {}; }
  Lib::Status OpenWithDefaultApplication(const std::string&) override { return {}; }
  Platform::EventBus& Events() override { return bus; }

  std::string open_answer;
  std::string save_answer;
  std::string message_answer = "Yes";
  Platform::EventBus bus;
};

}  // namespace test_support

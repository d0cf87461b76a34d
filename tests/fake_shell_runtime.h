// A shell runtime for tests: scripted dialog answers, recorded calls.
#pragma once

#include <deque>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/shell_runtime.h"

namespace testing_support {

// Every method that touches recorded state takes mutex_, so dialogs may be called from worker
// threads while the test reads the records.
class FakeShellRuntime : public Platform::ShellRuntime {
 public:
  // Each dialog takes the next answer; an answer of nullopt makes it fail.
  void QueueAnswer(Lib::Result<std::string> answer) {
    std::lock_guard lock(mutex_);
    answers_.push_back(std::move(answer));
  }
  // Each accessor returns a copy taken under the lock, so the caller never sees a vector that is
  // still being appended to.
  std::vector<Platform::MessageDialogOptions> messages() {
    std::lock_guard lock(mutex_);
    return messages_;
  }

  std::vector<Platform::FileDialogOptions> dialogs() {
    std::lock_guard lock(mutex_);
    return dialogs_;
  }
  std::vector<std::string> opened() {
    std::lock_guard lock(mutex_);
    return opened_;
  }
  // The next OpenWithDefaultApplication fails with this text.
  void FailNextOpen(std::string text) {
    std::lock_guard lock(mutex_);
    open_failure_ = std::move(text);
  }

  Lib::Result<std::string> OpenFileDialog(const Platform::FileDialogOptions& options) override {
    // Both file dialogs and MessageDialog take from one shared answer queue, so answers are used
    // in the order of all dialog calls.
    Record(options);
    return Next();
  }
  Lib::Result<std::string> SaveFileDialog(const Platform::FileDialogOptions& options) override {
    Record(options);
    return Next();
  }
  Lib::Result<std::string> MessageDialog(const Platform::MessageDialogOptions& options) override {
    {
      std::lock_guard lock(mutex_);
      messages_.push_back(options);
    }
    // Next locks mutex_ itself, so the recording above has its own block; a std::mutex cannot be
    // locked twice by one thread.
    return Next();
  }
  void WindowFullscreen() override {}
  void WindowUnfullscreen() override {}
  void CloseWindow() override {}
  Lib::Status ClipboardSetText(const std::string&) override { return {}; }
  // The path is recorded even when this call is made to fail.
  Lib::Status OpenWithDefaultApplication(const std::string& path) override {
    std::lock_guard lock(mutex_);
    opened_.push_back(path);
    if (open_failure_.empty()) return {};
    // std::exchange empties open_failure_, so only one call fails. An empty text means success, so
    // a failure with empty text cannot be set.
    return Lib::Fail(std::exchange(open_failure_, {}));
  }
  Platform::EventBus& Events() override { return events_; }

 private:
  void Record(const Platform::FileDialogOptions& options) {
    std::lock_guard lock(mutex_);
    dialogs_.push_back(options);
  }
  Lib::Result<std::string> Next() {
    std::lock_guard lock(mutex_);
    // When the answers run out, the dialog fails instead of blocking or returning a default.
    if (answers_.empty()) return Lib::Fail("no scripted answer");
    auto answer = answers_.front();
    answers_.pop_front();
    return answer;
  }

  std::mutex mutex_;
  std::deque<Lib::Result<std::string>> answers_;
  std::vector<Platform::MessageDialogOptions> messages_;
  std::vector<Platform::FileDialogOptions> dialogs_;
  std::vector<std::string> opened_;
  std::string open_failure_;
  Platform::EventBus events_;
};

}  // namespace testing_support

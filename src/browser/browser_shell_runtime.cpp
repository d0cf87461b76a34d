/*
 * Browser-mode runtime: each dialog returns the next scripted answer, or fails at once without an
 * answers file; closing calls the server's handler; clipboard writes always fail; opening a path
 * uses the platform's default application.
 */
#include "browser/browser_shell_runtime.h"

#include "platform/open_with_default_app.h"

namespace browser {

Lib::Result<std::string> BrowserShellRuntime::NextAnswer() {
  if (!answers_) return Lib::Fail("browser mode has no dialogs: start it with --dialog-answers FILE");
  return answers_->Next();
}

Lib::Result<std::string> BrowserShellRuntime::OpenFileDialog(const Platform::FileDialogOptions&) {
  return NextAnswer();
}

Lib::Result<std::string> BrowserShellRuntime::SaveFileDialog(const Platform::FileDialogOptions&) {
  return NextAnswer();
}

Lib::Result<std::string> BrowserShellRuntime::MessageDialog(const Platform::MessageDialogOptions&) {
  return NextAnswer();
}

void BrowserShellRuntime::CloseWindow() {
  // Without a handler set, closing does nothing.
  if (on_close_) on_close_();
}

// The page puts text on the clipboard itself; the back end never needs to.
Lib::Status BrowserShellRuntime::ClipboardSetText(const std::string&) {
  return Lib::Fail("browser mode: the page sets the clipboard");
}

Lib::Status BrowserShellRuntime::OpenWithDefaultApplication(const std::string& path) {
  return Platform::OpenWithDefaultApp(path);
}

}  // namespace browser

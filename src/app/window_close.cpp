/*
 * Closes the window only after start-up finishes and beforeClose returns false.
 */
#include "app/window_close.h"

namespace app {

bool CloseIfConfirmed(App& app, Platform::ShellRuntime& runtime) {
  app.WaitUntilStarted();
  if (app.beforeClose(&runtime)) return false;
  runtime.CloseWindow();
  return true;
}

}  // namespace app

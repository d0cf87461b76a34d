// Closing the program's window, asked from the page (the Quit runtime
// entry) or from the window's own close button: the before-close question
// decides, in this one place, whether the window closes.
#pragma once

#include "app/app.h"
#include "platform/shell_runtime.h"

namespace app {

// Waits for start-up, asks the before-close question and, when it agrees,
// closes `runtime`'s window. True when the window closes.
bool CloseIfConfirmed(App& app, Platform::ShellRuntime& runtime);

}  // namespace app

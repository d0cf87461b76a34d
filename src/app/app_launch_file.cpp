// The file the program was started with or handed by a second launch.
#include "app/app.h"

namespace app {

void App::HandLaunchFile(LaunchFile file) {
  UpdateFields([&](PlainFields& f) { f.launchfile = std::move(file); });
  Platform::ShellRuntime* ctx = nullptr;
  {
    std::lock_guard lock(started_mutex_);
    if (started_) ctx = ctx_;
  }
  // Before start-up the page has not loaded yet: it asks on its own.
  if (ctx != nullptr) ctx->Events().Emit(kLaunchFilePendingEvent, {});
}

LaunchFile App::TakeLaunchFile() {
  LaunchFile taken;
  UpdateFields([&](PlainFields& f) { std::swap(taken, f.launchfile); });
  return taken;
}

}  // namespace app

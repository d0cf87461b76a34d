// The file the program was started with or handed by a second launch, and
// what an unattended view (--display) keeps between runs.
#include <algorithm>
#include <cctype>
#include <cstdio>

#include "app/app.h"
#include "app/kiosk_start.h"
#include "app/kiosk_token.h"

namespace app {

void App::HandLaunchFile(LaunchFile file) {
  if (file.Kiosk) {
    if (auto remembered = KioskPageFile()) file.Kiosk->Page = RecalledKioskPage(*remembered, file.Path);
    if (file.Kiosk->RemotePort > 0) {
      std::lock_guard lock(remote_mutex_);
      remote_first_port_ = file.Kiosk->RemotePort;
    }
  }
  UpdateFields([&](PlainFields& f) {
    if (file.Kiosk) f.kioskview = file.Path;
    f.launchfile = std::move(file);
  });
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

Lib::Status App::RememberKioskPage(const std::string& page) {
  const std::string view = Fields().kioskview;
  if (view.empty()) return {};
  // Page ids are 21 letters and digits; nothing else goes into the file.
  if (page.size() != 21 || !std::ranges::all_of(page, [](unsigned char c) { return std::isalnum(c) != 0; }))
    return Lib::InvalidArgument("not a page id");
  auto file = KioskPageFile();
  if (!file) return std::unexpected(file.error());
  return app::RememberKioskPage(*file, view, page);
}

void App::kioskTokenViewOpened(const std::string& path, const std::string& password) {
  std::optional<KioskTokenSeal> seal;
  if (path == Fields().kioskview) {
    auto file = KioskTokenFile();
    auto opened = file ? OpenKioskTokenSeal(*file, path, password) : std::unexpected(file.error());
    if (opened) {
      seal = std::move(*opened);
    } else {
      std::printf("kiosk token: %s\n", opened.error().text.c_str());
      std::fflush(stdout);
    }
  }
  std::lock_guard lock(kiosk_token_mutex_);
  kiosk_token_ = std::move(seal);
}

std::optional<KioskTokenSeal> App::kioskTokenSeal() {
  std::lock_guard lock(kiosk_token_mutex_);
  return kiosk_token_;
}

// A token that cannot be kept still works for this run; the next one makes another.
void App::keepKioskToken(const KioskTokenSeal& seal, const std::string& token) {
  if (auto kept = RememberKioskToken(seal, token); !kept) {
    std::printf("kiosk token: %s\n", kept.error().text.c_str());
    std::fflush(stdout);
  }
}

std::map<std::string, long long> App::GetSheetUpdateAges() {
  return displaysql_ ? displaysql_->UpdateTimes.AgesMs() : std::map<std::string, long long>{};
}

}  // namespace app

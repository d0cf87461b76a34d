// Bound operations of the remote update server: start, stop, status, route
// registration and the credentials the display page shows and renews.
#include <cstdio>

#include "app/app.h"
#include "app/remote_routes.h"
#include "platform/carried_files.h"

namespace app {

namespace {
constexpr int kPortsProbed = 100;
constexpr const char* kNoSession = "remote session is not available";

// A credential of the remote session, which exists once start-up has made it.
template <class Get>
Lib::Result<std::string> FromSession(const std::shared_ptr<Core::RSession>& rs, Get get) {
  if (!rs) return Lib::NotReady(kNoSession);
  return get(*rs);
}
}  // namespace

void App::RegisterUI() {
  auto page = Platform::FindCarriedFile(kLoginTemplate);
  if (!page) {
    std::printf("%s is not carried\n", kLoginTemplate);
    std::fflush(stdout);
  }
  auto routes = BuildRemoteRoutes(*this, page ? std::string(*page) : std::string());
  std::lock_guard lock(remote_mutex_);
  routes_ = std::move(routes);
}

void App::SetRemoteServerOptions(const Platform::HttpServerOptions& options) {
  std::lock_guard lock(remote_mutex_);
  remote_options_ = options;
}

Lib::Result<std::string> App::StartRemoteWeb(const std::string& host) {
  std::lock_guard lock(remote_mutex_);
  if (!routes_) return Lib::NotReady("remote routes are not registered");
  int port = remote_first_port_;
  for (int i = 0; i < kPortsProbed; ++i, ++port) {
    if (Platform::TryListen(host, port)) {
      std::printf("Port %d is available\n", port);
      break;
    }
    std::printf("Port %d is already in use\n", port);
  }
  std::fflush(stdout);
  UpdateFields([port](PlainFields& f) { f.port = port; });

  uiserver_.reset();  // a previous, closed server: wait for its last requests
  uiserver_ = std::make_unique<Platform::HttpServer>(routes_, remote_options_);
  if (auto listening = uiserver_->Listen(host, port); !listening) return std::unexpected(listening.error());
  UpdateFields([](PlainFields& f) { f.webstatus = true; });
  uiserver_->ServeInBackground([this](const Lib::Error& error) {
    std::printf("%s\n", error.text.c_str());
    std::fflush(stdout);
    UpdateFields([](PlainFields& f) { f.webstatus = false; });
  });
  return "启动成功:" + std::to_string(port);
}

Lib::Result<std::string> App::StopRemoteWeb() {
  std::lock_guard lock(remote_mutex_);
  Lib::Status closed;
  if (uiserver_) closed = uiserver_->Close();
  UpdateFields([](PlainFields& f) { f.webstatus = false; });
  if (!closed) return std::unexpected(closed.error());
  return "停止成功";
}

int App::StatusRemoteWeb() {
  PlainFields f = Fields();
  return f.webstatus ? f.port : -1;
}

// The unattended view's token survives restarts: a full renewal keeps it.
Core::RemoteSessionInfo App::ReqestResetRemoteSession() {
  if (!rs_) return {};
  auto seal = kioskTokenSeal();
  if (!seal) return rs_->ResetRSession();
  if (std::string kept = RecalledKioskToken(*seal); !kept.empty()) return rs_->ResetRSession(std::move(kept));
  auto info = rs_->ResetRSession();
  keepKioskToken(*seal, info.Token);
  return info;
}

Lib::Result<std::string> App::ReqestResetRemoteSessionPasswd() {
  return FromSession(rs_, [](Core::RSession& rs) { return rs.ResetRSessionPasswd(); });
}

Lib::Result<std::string> App::ReqestResetRemoteSessionToken() {
  return FromSession(rs_, [this](Core::RSession& rs) {
    std::string token = rs.ResetRSessionToken();
    if (auto seal = kioskTokenSeal()) keepKioskToken(*seal, token);
    return token;
  });
}

Lib::Result<std::string> App::RequestGetRemotePasswd() {
  return FromSession(rs_, [](Core::RSession& rs) { return rs.GetPasswd(); });
}

Lib::Result<std::string> App::RequestGetRemoteToken() {
  return FromSession(rs_, [](Core::RSession& rs) { return rs.GetToken(); });
}

}  // namespace app

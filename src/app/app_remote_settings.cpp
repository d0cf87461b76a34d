// Bound operations of the view's remote settings: the push log's size and
// the MQTT subscription, set in display mode's remote service panel.
#include <cstdio>

#include "app/app.h"
#include "app/operation_answers.h"
#include "app/remote_settings.h"

namespace app {

Lib::Result<nlohmann::json> App::RequestRemoteSettings() {
  if (!displaysql_) return Lib::NotReady(kNoStore);
  auto settings = ReadRemoteSettings(*displaysql_);
  if (!settings) return std::unexpected(settings.error());
  return ToPage(*settings);
}

Lib::Status App::RequestSetRemoteSettings(const std::string& settings) {
  if (!displaysql_) return Lib::NotReady(kNoStore);
  auto current = ReadRemoteSettings(*displaysql_);
  if (!current) return std::unexpected(current.error());
  auto page = nlohmann::json::parse(settings, nullptr, /*allow_exceptions=*/false);
  auto next = FromPage(page, *current);
  if (!next) return std::unexpected(next.error());
  if (auto written = WriteRemoteSettings(*displaysql_, *next); !written) return written;
  pushlog_->SetSize(next->push_log_size);
  return mqtt_->Apply(next->mqtt);
}

nlohmann::json App::RequestMqttStatus() { return mqtt_->Status(); }

void App::displayViewOpened() {
  pushlog_->Clear();
  auto settings = ReadRemoteSettings(*displaysql_);
  if (!settings) settings = RemoteSettings{};
  pushlog_->SetSize(settings->push_log_size);
  mqtt_->ForgetApplied();
  if (auto applied = mqtt_->Apply(settings->mqtt); !applied) {
    std::printf("MQTT: %s\n", applied.error().text.c_str());
    std::fflush(stdout);
  }
}

}  // namespace app

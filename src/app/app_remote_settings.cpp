// Bound operations of the view's remote settings: the push log's size and
// the MQTT subscription, set in display mode's remote service panel.
#include <cstdio>

#include "app/app.h"
#include "app/remote_settings.h"

namespace app {

nlohmann::json App::RequestRemoteSettings() {
  if (!displaysql_) return {{"Error", "Error:数据库未初始化"}};
  auto settings = ReadRemoteSettings(*displaysql_);
  if (!settings) return {{"Error", "Error:" + settings.error().text}};
  nlohmann::json page = ToPage(*settings);
  page["Error"] = "";
  return page;
}

std::string App::RequestSetRemoteSettings(const std::string& settings) {
  if (!displaysql_) return "Error:数据库未初始化";
  auto current = ReadRemoteSettings(*displaysql_);
  if (!current) return current.error().text;
  auto page = nlohmann::json::parse(settings, nullptr, /*allow_exceptions=*/false);
  auto next = FromPage(page, *current);
  if (!next) return next.error().text;
  if (auto written = WriteRemoteSettings(*displaysql_, *next); !written) return written.error().text;
  pushlog_->SetSize(next->push_log_size);
  if (auto applied = mqtt_->Apply(next->mqtt); !applied) return applied.error().text;
  return "";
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

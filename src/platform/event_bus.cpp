#include "platform/event_bus.h"

namespace Platform {

std::string EventJsonText(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

int EventBus::On(const std::string& name, Handler handler) {
  std::lock_guard lock(mutex_);
  int id = next_id_++;
  handlers_.emplace(id, Subscription{name, std::move(handler)});
  return id;
}

void EventBus::Off(int id) {
  std::lock_guard lock(mutex_);
  handlers_.erase(id);
}

int EventBus::AddSink(Sink sink) {
  std::lock_guard lock(mutex_);
  int id = next_id_++;
  sinks_.emplace(id, std::move(sink));
  return id;
}

void EventBus::RemoveSink(int id) {
  std::lock_guard lock(mutex_);
  sinks_.erase(id);
}

void EventBus::Emit(const std::string& name, std::vector<nlohmann::json> values, const void* origin) {
  std::vector<Handler> handlers;
  std::vector<Sink> sinks;
  {
    std::lock_guard lock(mutex_);
    for (const auto& [id, sub] : handlers_)
      if (sub.name == name) handlers.push_back(sub.handler);
    for (const auto& [id, sink] : sinks_) sinks.push_back(sink);
  }
  for (const auto& handler : handlers) handler(values);
  if (sinks.empty()) return;
  nlohmann::json array = nlohmann::json::array();
  for (auto& v : values) array.push_back(std::move(v));
  for (const auto& sink : sinks) sink(name, array, origin);
}

}  // namespace Platform

// One bus for named events in both directions. Back-end code subscribes with
// On(); front-end transports (the window's web view, browser-mode pages)
// register as sinks and receive every event. Emit() is safe from any thread
// and calls handlers without holding the bus's lock, so a handler may emit.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace Platform {

// The JSON text of an event's name or values. Payloads come from outside
// (LAN pushes, pages), so bytes that are not UTF-8 become U+FFFD instead of
// failing the emit.
std::string EventJsonText(const nlohmann::json& value);

class EventBus {
 public:
  using Handler = std::function<void(const std::vector<nlohmann::json>& values)>;
  // `origin` is the page that sent the event (it has delivered it to itself
  // already), or null for events from the back end.
  using Sink = std::function<void(const std::string& name, const nlohmann::json& values, const void* origin)>;

  // Subscribes a back-end handler to every occurrence of `name`; returns an id for Off().
  int On(const std::string& name, Handler handler);
  void Off(int id);

  // Front-end transports: `values` is the JSON array of the event's values.
  int AddSink(Sink sink);
  void RemoveSink(int id);

  void Emit(const std::string& name, std::vector<nlohmann::json> values, const void* origin = nullptr);

 private:
  struct Subscription {
    std::string name;
    Handler handler;
  };
  std::mutex mutex_;
  int next_id_ = 1;
  std::map<int, Subscription> handlers_;
  std::map<int, Sink> sinks_;
};

}  // namespace Platform

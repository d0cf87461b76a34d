// Display mode's MQTT subscription: messages on PREFIX/sheet/<key> and
// PREFIX/component/<id> are applied as "/ai" applies its form (the message
// is its "data"; a user property "replace" its "replace" field), and every
// answer is written to standard output with its topic. State changes reach
// the page as the event "UIMqttStatus" with the value of Status().
//
// The broker sends a topic's retained message again at every connection.
// Such a replay of an append is never applied: its rows went in when it was
// published, or belong to data this view never had. A replayed replace or
// component content is applied unless it is what this view last applied on
// that topic, so a reconnection neither logs it again nor undoes a newer
// update that came another way.
// Thread-safety: Apply and Status may be called from any thread; messages
// are applied on the subscription's own thread.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

#include "app/remote_settings.h"
#include "lib/result.h"
#include "platform/mqtt_client.h"

namespace app {

class App;

inline constexpr const char* kMqttStatusEvent = "UIMqttStatus";
// Answers to the replays that are not applied.
inline constexpr const char* kRetainedAppendSkipped = "跳过保留的追加消息";
inline constexpr const char* kRetainedRepeatSkipped = "跳过已应用的保留消息";

class MqttUpdates {
 public:
  explicit MqttUpdates(App& app) : app_(app) {}
  ~MqttUpdates();

  // Ends the running subscription, if any, and starts one when enabled.
  Lib::Status Apply(const MqttSubscription& subscription);

  // {"State": "off" | "connecting" | "connected" | "waiting", "Error",
  // "Messages", "LastAnswer"}
  nlohmann::json Status() const;

  // The answer to one message (what is logged for it).
  std::string Handle(const Platform::MqttMessage& message);

  // Another view's data is shown: no message has been applied to it yet.
  void ForgetApplied();

 private:
  // None: the subscription is off.
  void emitStatus(const Platform::MqttStatus* status);

  App& app_;
  std::mutex apply_mutex_;    // one Apply at a time; held while a client stops
  mutable std::mutex mutex_;  // guards the fields below, never held while a client stops
  std::string prefix_;
  std::string source_;
  std::string last_answer_;
  // Per topic, a digest of the last replace or content applied to this view.
  std::map<std::string, std::string> applied_;
  std::shared_ptr<Platform::MqttClient> client_;
};

}  // namespace app

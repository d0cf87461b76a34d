// A subscribing MQTT client (MQTT 5 over the Mosquitto client library) that
// never gives up: it connects in a thread of its own, subscribes to its
// topics at every connection and, whenever the broker cannot be reached or
// goes away, tries again after a pause that doubles from 1 s up to 30 s
// (back to 1 s after a connection succeeds).
//
// Messages and state changes are reported on the client's thread, one at a
// time, in arrival order. The password is handed to the library and kept
// nowhere else; no text reported here contains it.
// Thread-safety: Status() may be called from any thread; the destructor
// stops the thread and returns once no callback runs any more.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "lib/result.h"

struct mosquitto;

namespace Platform {

struct MqttSettings {
  std::string host;
  int port = 1883;
  std::string user;  // empty: no login
  std::string passwd;
  bool tls = false;  // verified against the system's certificate authorities
};

struct MqttMessage {
  std::string topic;
  std::string payload;
  std::map<std::string, std::string> properties;  // MQTT 5 user properties, first value of each name
  // Sent again by the broker because it kept it and we subscribed (at every
  // connection), not as it was published: live messages never carry it.
  bool retained = false;
};

enum class MqttState { Connecting, Connected, Waiting };

struct MqttStatus {
  MqttState state = MqttState::Connecting;
  std::string error;          // why the last try failed or the connection ended
  std::int64_t messages = 0;  // handled since the start
};

class MqttClient {
 public:
  using OnMessage = std::function<void(const MqttMessage&)>;
  using OnStatus = std::function<void(const MqttStatus&)>;

  // Starts connecting; fails only when the settings cannot be used at all
  // (no host, a port out of range, TLS set-up refused).
  static Lib::Result<std::unique_ptr<MqttClient>> Start(const MqttSettings& settings, std::vector<std::string> topics,
                                                        OnMessage on_message, OnStatus on_status);
  ~MqttClient();
  MqttClient(const MqttClient&) = delete;
  MqttClient& operator=(const MqttClient&) = delete;

  MqttStatus Status() const;

 private:
  MqttClient() = default;
  void run();
  void setStatus(MqttState state, std::string error);
  // Sleeps `ms` unless stopped first; false once stopped.
  bool pause(int ms);

  friend struct MqttCallbacks;

  mosquitto* mosq_ = nullptr;
  MqttSettings settings_;
  std::vector<std::string> topics_;
  OnMessage on_message_;
  OnStatus on_status_;

  mutable std::mutex mutex_;  // guards the three below
  std::condition_variable wake_;
  bool stop_ = false;
  MqttStatus status_;
  std::thread thread_;
};

}  // namespace Platform

#include "platform/mqtt_client.h"

#include <mosquitto.h>
#include <mqtt_protocol.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace Platform {

namespace {

constexpr int kKeepAliveSeconds = 30;
constexpr int kFirstPauseMs = 1000;
constexpr int kLongestPauseMs = 30000;
// A connection the broker has not accepted by then is tried again.
constexpr auto kConnackDeadline = std::chrono::seconds(15);
constexpr const char* kSystemAuthorities = "/etc/ssl/certs";

void InitLibraryOnce() {
  static std::once_flag once;
  std::call_once(once, [] { mosquitto_lib_init(); });
}

std::string ErrorText(int rc) {
  if (rc == MOSQ_ERR_ERRNO) return std::strerror(errno);
  return mosquitto_strerror(rc);
}

}  // namespace

// The library's C callbacks, forwarded to the client they were set up for.
struct MqttCallbacks {
  static void Connected(mosquitto* mosq, void* self, int rc, int /*flags*/, const mosquitto_property*) {
    auto& client = *static_cast<MqttClient*>(self);
    if (rc != 0) return client.setStatus(MqttState::Waiting, mosquitto_reason_string(rc));
    std::vector<char*> topics;
    for (auto& topic : client.topics_) topics.push_back(topic.data());
    int sub =
        mosquitto_subscribe_multiple(mosq, nullptr, static_cast<int>(topics.size()), topics.data(), 1, 0, nullptr);
    if (sub != MOSQ_ERR_SUCCESS) return client.setStatus(MqttState::Waiting, ErrorText(sub));
    client.setStatus(MqttState::Connected, "");
  }
  static void Disconnected(mosquitto*, void* self, int rc, const mosquitto_property*) {
    auto& client = *static_cast<MqttClient*>(self);
    if (rc != 0) client.setStatus(MqttState::Waiting, rc > 0 && rc < 128 ? ErrorText(rc) : mosquitto_reason_string(rc));
  }
  static void Message(mosquitto*, void* self, const mosquitto_message* msg, const mosquitto_property* props) {
    auto& client = *static_cast<MqttClient*>(self);
    MqttMessage message;
    message.topic = msg->topic ? msg->topic : "";
    message.payload.assign(static_cast<const char*>(msg->payload),
                           static_cast<std::size_t>(std::max(0, msg->payloadlen)));
    message.retained = msg->retain;
    bool first = true;
    for (const mosquitto_property* p = props;;) {
      char* name = nullptr;
      char* value = nullptr;
      p = mosquitto_property_read_string_pair(p, MQTT_PROP_USER_PROPERTY, &name, &value, !first);
      first = false;
      if (p == nullptr) break;
      message.properties.try_emplace(name ? name : "", value ? value : "");
      std::free(name);
      std::free(value);
    }
    client.on_message_(message);
    // Counted once handled, so a count seen elsewhere covers the message's effects.
    std::lock_guard lock(client.mutex_);
    ++client.status_.messages;
  }
};

Lib::Result<std::unique_ptr<MqttClient>> MqttClient::Start(const MqttSettings& settings,
                                                           std::vector<std::string> topics, OnMessage on_message,
                                                           OnStatus on_status) {
  if (settings.host.empty()) return Lib::Fail("MQTT服务器地址不能为空");
  if (settings.port < 1 || settings.port > 65535) return Lib::Fail("MQTT端口应在1到65535之间");
  InitLibraryOnce();
  std::unique_ptr<MqttClient> client(new MqttClient());
  client->settings_ = settings;
  client->topics_ = std::move(topics);
  client->on_message_ = std::move(on_message);
  client->on_status_ = std::move(on_status);
  client->mosq_ = mosquitto_new(nullptr, /*clean_start=*/true, client.get());
  if (client->mosq_ == nullptr) return Lib::Fail(ErrorText(MOSQ_ERR_ERRNO));
  mosquitto_int_option(client->mosq_, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V5);
  if (!settings.user.empty()) {
    int rc = mosquitto_username_pw_set(client->mosq_, settings.user.c_str(),
                                       settings.passwd.empty() ? nullptr : settings.passwd.c_str());
    if (rc != MOSQ_ERR_SUCCESS) return Lib::Fail(ErrorText(rc));
  }
  if (settings.tls) {
    int rc = mosquitto_tls_set(client->mosq_, nullptr, kSystemAuthorities, nullptr, nullptr, nullptr);
    if (rc != MOSQ_ERR_SUCCESS) return Lib::Fail("TLS: " + ErrorText(rc));
  }
  mosquitto_connect_v5_callback_set(client->mosq_, &MqttCallbacks::Connected);
  mosquitto_disconnect_v5_callback_set(client->mosq_, &MqttCallbacks::Disconnected);
  mosquitto_message_v5_callback_set(client->mosq_, &MqttCallbacks::Message);
  client->thread_ = std::thread([raw = client.get()] { raw->run(); });
  return client;
}

MqttClient::~MqttClient() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
  if (mosq_ != nullptr) mosquitto_destroy(mosq_);
}

MqttStatus MqttClient::Status() const {
  std::lock_guard lock(mutex_);
  return status_;
}

void MqttClient::setStatus(MqttState state, std::string error) {
  MqttStatus now;
  {
    std::lock_guard lock(mutex_);
    status_.state = state;
    if (state != MqttState::Connected) status_.error = std::move(error);
    now = status_;
  }
  on_status_(now);
}

bool MqttClient::pause(int ms) {
  std::unique_lock lock(mutex_);
  return !wake_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stop_; });
}

void MqttClient::run() {
  int pause_ms = kFirstPauseMs;
  auto stopped = [this] {
    std::lock_guard lock(mutex_);
    return stop_;
  };
  while (!stopped()) {
    setStatus(MqttState::Connecting, Status().error);
    // Non-blocking: an unreachable broker must not hold the thread past a stop.
    int rc = mosquitto_connect_async(mosq_, settings_.host.c_str(), settings_.port, kKeepAliveSeconds);
    if (rc == MOSQ_ERR_SUCCESS) {
      const auto deadline = std::chrono::steady_clock::now() + kConnackDeadline;
      while (!stopped()) {
        rc = mosquitto_loop(mosq_, 200, 1);
        if (rc != MOSQ_ERR_SUCCESS) break;
        bool connected = Status().state == MqttState::Connected;
        if (connected) pause_ms = kFirstPauseMs;
        if (!connected && std::chrono::steady_clock::now() > deadline) {
          rc = MOSQ_ERR_CONN_REFUSED;
          setStatus(MqttState::Waiting, Status().error.empty() ? "服务器没有应答" : Status().error);
          break;
        }
      }
      if (stopped()) {
        mosquitto_disconnect(mosq_);
        (void)mosquitto_loop(mosq_, 50, 1);
        break;
      }
    }
    if (Status().state != MqttState::Waiting) setStatus(MqttState::Waiting, ErrorText(rc));
    mosquitto_disconnect(mosq_);
    if (!pause(pause_ms)) break;
    pause_ms = std::min(pause_ms * 2, kLongestPauseMs);
  }
}

}  // namespace Platform

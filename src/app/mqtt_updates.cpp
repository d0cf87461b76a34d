/*
 * Keeps at most one MQTT client at a time and turns its messages into device updates. Apply takes
 * the old client out under mutex_ and releases it outside that lock, because the message and
 * status callbacks lock mutex_ themselves. It then stores the topic prefix and source label before
 * starting the new client, so the first message already sees them. Handle strips the prefix,
 * checks the key length against the topic kind, and skips retained replays using per-topic SHA-256
 * digests in applied_. Status and emitStatus build the same four-member record from the client's
 * status and last_answer_.
 */
#include "app/mqtt_updates.h"

#include <cstdio>
#include <string_view>

#include "app/app.h"
#include "app/device_update.h"
#include "app/remote_form.h"
#include "lib/cipher.h"

namespace app {

namespace {

// Any value outside the three listed cases also reads as "waiting".
const char* StateName(Platform::MqttState state) {
  switch (state) {
    case Platform::MqttState::Connecting:
      return "connecting";
    case Platform::MqttState::Connected:
      return "connected";
    case Platform::MqttState::Waiting:
      return "waiting";
  }
  return "waiting";
}

}  // namespace

// The client is moved out under the lock and destroyed when `client` leaves scope, after the lock
// is released, since its callbacks take mutex_.
MqttUpdates::~MqttUpdates() {
  std::shared_ptr<Platform::MqttClient> client;
  {
    std::lock_guard lock(mutex_);
    client.swap(client_);
  }
}

Lib::Status MqttUpdates::Apply(const MqttSubscription& subscription) {
  std::lock_guard applying(apply_mutex_);
  std::shared_ptr<Platform::MqttClient> old;
  {
    std::lock_guard lock(mutex_);
    old.swap(client_);
    last_answer_.clear();
  }
  old.reset();  // waits for its thread: no message of the old settings follows
  if (!subscription.enabled) {
    emitStatus(nullptr);
    return {};
  }
  // For example, prefix "plant" subscribes to "plant/sheet/+" and "plant/component/+", while an
  // empty prefix gives "sheet/+" with no leading slash.
  const std::string base = subscription.prefix.empty() ? "" : subscription.prefix + "/";
  {
    std::lock_guard lock(mutex_);
    prefix_ = base;
    source_ = "MQTT " + subscription.broker.host;
  }
  auto client = Platform::MqttClient::Start(
      subscription.broker, {base + "sheet/+", base + "component/+"},
      [this](const Platform::MqttMessage& message) {
        std::string answer = Handle(message);
        std::printf("MQTT %s: %s\n", message.topic.c_str(), answer.c_str());
        std::fflush(stdout);
        std::lock_guard lock(mutex_);
        last_answer_ = std::move(answer);
      },
      [this](const Platform::MqttStatus& status) { emitStatus(&status); });
  // On failure client_ stays null, so Status() reports "off".
  if (!client) return std::unexpected(client.error());
  std::lock_guard lock(mutex_);
  client_ = std::move(*client);
  return {};
}

std::string MqttUpdates::Handle(const Platform::MqttMessage& message) {
  std::string prefix, source;
  {
    std::lock_guard lock(mutex_);
    prefix = prefix_;
    source = source_;
  }
  std::string_view topic = message.topic;
  if (!topic.starts_with(prefix)) return kUnknownDeviceKey;
  topic.remove_prefix(prefix.size());
  // The topic's kind must agree with the key's length, which is what "/ai"
  // goes by: a sheet key sent as a component does not push rows.
  std::size_t expected = 0;
  if (topic.starts_with("sheet/")) {
    topic.remove_prefix(6);
    expected = kSheetKeyBytes;
  } else if (topic.starts_with("component/")) {
    topic.remove_prefix(10);
    expected = kComponentIdBytes;
  }
  // A topic of neither kind keeps expected at 0, so any key left after the prefix is refused.
  if (!topic.empty() && topic.size() != expected) return kUnknownDeviceKey;
  auto replace_property = message.properties.find("replace");
  // "true", "True" and "TRUE" all set replace; a missing property means append.
  const bool replace = replace_property != message.properties.end() && FieldReadsTrue(replace_property->second);
  const bool appends = expected == kSheetKeyBytes && !replace;
  if (message.retained && appends) return kRetainedAppendSkipped;
  std::string digest;
  if (!appends) {
    // The digest covers the payload only and is computed outside the lock; the lookup uses the
    // full topic, prefix included.
    digest = Lib::Sha256(message.payload);
    std::lock_guard lock(mutex_);
    auto last = applied_.find(message.topic);
    // A non-retained message with the same digest is still applied, so only broker replays are
    // skipped.
    if (message.retained && last != applied_.end() && last->second == digest) return kRetainedRepeatSkipped;
  }
  std::string answer = ApplyDeviceUpdate(app_, std::string(topic), message.payload, replace, source);
  // The digest is recorded only on "ok", so a retained replace that failed is tried again on the
  // next connection.
  if (!appends && answer == "ok") {
    std::lock_guard lock(mutex_);
    applied_[message.topic] = std::move(digest);
  }
  return answer;
}

void MqttUpdates::ForgetApplied() {
  std::lock_guard lock(mutex_);
  applied_.clear();
}

nlohmann::json MqttUpdates::Status() const {
  std::lock_guard lock(mutex_);
  if (!client_) return {{"State", "off"}, {"Error", ""}, {"Messages", 0}, {"LastAnswer", ""}};
  auto status = client_->Status();
  return {{"State", StateName(status.state)},
          {"Error", status.error},
          {"Messages", status.messages},
          {"LastAnswer", last_answer_}};
}

void MqttUpdates::emitStatus(const Platform::MqttStatus* status) {
  nlohmann::json value;
  {
    std::lock_guard lock(mutex_);
    value = {{"State", status ? StateName(status->state) : "off"},
             {"Error", status ? status->error : ""},
             {"Messages", status ? status->messages : 0},
             {"LastAnswer", last_answer_}};
  }
  // The value is built under the lock but emitted after it is released, and only while the app has
  // a context.
  if (auto* ctx = app_.ctx()) ctx->Events().Emit(kMqttStatusEvent, {std::move(value)});
}

}  // namespace app

// Settings of the remote service that travel with the view: the push log's
// size and the MQTT subscription. They live in the display store (table
// SETTINGS, one JSON text under the name "remote"), so saving the view
// writes them into the view code file, enciphered with its data, and
// opening the file brings them back. Older copies ignore the table.
//
// The MQTT password never goes back to the page: ToPage tells only whether
// one is set, and FromPage keeps the stored one unless a new one is given.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>

#include "editor/editor_sql.h"
#include "editor/push_log.h"
#include "lib/result.h"
#include "platform/mqtt_client.h"

namespace app {

struct MqttSubscription {
  bool enabled = false;
  std::string prefix = "dalvero";  // topics PREFIX/sheet/+ and PREFIX/component/+
  Platform::MqttSettings broker;
};

struct RemoteSettings {
  std::size_t push_log_size = Editor::kPushLogDefaultSize;
  MqttSubscription mqtt;
};

// The stored settings, or the defaults when the view has none.
Lib::Result<RemoteSettings> ReadRemoteSettings(Editor::EditorSQL& store);
Lib::Status WriteRemoteSettings(Editor::EditorSQL& store, const RemoteSettings& settings);

// {"PushLogSize", "Mqtt": {"Enabled", "Host", "Port", "Prefix", "User",
// "HasPasswd", "Tls"}}
nlohmann::json ToPage(const RemoteSettings& settings);
// The page's form of the settings over `current`; a "Passwd" text replaces
// the password. Fails with a message for the user on a bad value.
Lib::Result<RemoteSettings> FromPage(const nlohmann::json& page, RemoteSettings current);

}  // namespace app

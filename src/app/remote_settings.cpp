#include "app/remote_settings.h"

#include <mutex>

#include "lib/sqlite_statement.h"

namespace app {

namespace {

constexpr const char* kCreate = "CREATE TABLE IF NOT EXISTS \"SETTINGS\" (\"Name\" TEXT PRIMARY KEY, \"Value\" TEXT)";
constexpr const char* kName = "remote";

nlohmann::json ToStored(const RemoteSettings& s) {
  const auto& b = s.mqtt.broker;
  return {{"pushLogSize", s.push_log_size},
          {"mqtt",
           {{"enabled", s.mqtt.enabled},
            {"prefix", s.mqtt.prefix},
            {"host", b.host},
            {"port", b.port},
            {"user", b.user},
            {"passwd", b.passwd},
            {"tls", b.tls}}}};
}

// A damaged or foreign value gives the defaults where it does not fit.
RemoteSettings FromStored(const nlohmann::json& j) try {
  RemoteSettings s;
  if (!j.is_object()) return s;
  s.push_log_size = j.value("pushLogSize", s.push_log_size);
  auto mqtt = j.value("mqtt", nlohmann::json::object());
  if (!mqtt.is_object()) return s;
  s.mqtt.enabled = mqtt.value("enabled", false);
  s.mqtt.prefix = mqtt.value("prefix", s.mqtt.prefix);
  s.mqtt.broker.host = mqtt.value("host", "");
  s.mqtt.broker.port = mqtt.value("port", 1883);
  s.mqtt.broker.user = mqtt.value("user", "");
  s.mqtt.broker.passwd = mqtt.value("passwd", "");
  s.mqtt.broker.tls = mqtt.value("tls", false);
  return s;
} catch (const nlohmann::json::exception&) {
  return RemoteSettings{};
}

// A member of the page's form, of the type of `into`; absent keeps it.
template <class T>
Lib::Status Take(const nlohmann::json& form, const char* name, T& into, const char* what) {
  auto it = form.find(name);
  if (it == form.end()) return {};
  bool fits = false;
  if constexpr (std::is_same_v<T, bool>)
    fits = it->is_boolean();
  else if constexpr (std::is_same_v<T, std::string>)
    fits = it->is_string();
  else if constexpr (std::is_unsigned_v<T>)
    fits = it->is_number_unsigned();
  else
    fits = it->is_number_integer();
  if (!fits) return Lib::Fail(std::string(what) + "的值无效");
  into = it->template get<T>();
  return {};
}

}  // namespace

Lib::Result<RemoteSettings> ReadRemoteSettings(Editor::EditorSQL& store) {
  auto db = store.Lock();
  auto exists = Lib::Statement::Prepare(db, "SELECT count(*) FROM sqlite_schema WHERE name = 'SETTINGS'");
  if (!exists) return std::unexpected(exists.error());
  auto row = exists->Step();
  if (!row) return std::unexpected(row.error());
  if (sqlite3_column_int(exists->get(), 0) == 0) return RemoteSettings{};
  auto stmt = Lib::Statement::Prepare(db, "SELECT \"Value\" FROM \"SETTINGS\" WHERE \"Name\" = ?1");
  if (!stmt) return std::unexpected(stmt.error());
  if (auto bound = stmt->Bind(1, kName); !bound) return std::unexpected(bound.error());
  auto found = stmt->Step();
  if (!found) return std::unexpected(found.error());
  if (!*found) return RemoteSettings{};
  return FromStored(nlohmann::json::parse(stmt->Text(0), nullptr, /*allow_exceptions=*/false));
}

Lib::Status WriteRemoteSettings(Editor::EditorSQL& store, const RemoteSettings& settings) {
  auto db = store.Lock();
  if (auto created = Lib::Exec(db, kCreate); !created) return created;
  auto stmt = Lib::Statement::Prepare(db, "INSERT OR REPLACE INTO \"SETTINGS\" VALUES (?1, ?2)");
  if (!stmt) return std::unexpected(stmt.error());
  if (auto bound = stmt->Bind(1, kName); !bound) return bound;
  if (auto bound = stmt->Bind(2, ToStored(settings).dump()); !bound) return bound;
  if (auto stepped = stmt->Step(); !stepped) return std::unexpected(stepped.error());
  return stmt->Finish();
}

nlohmann::json ToPage(const RemoteSettings& s) {
  const auto& b = s.mqtt.broker;
  return {{"PushLogSize", s.push_log_size},
          {"Mqtt",
           {{"Enabled", s.mqtt.enabled},
            {"Host", b.host},
            {"Port", b.port},
            {"Prefix", s.mqtt.prefix},
            {"User", b.user},
            {"HasPasswd", !b.passwd.empty()},
            {"Tls", b.tls}}}};
}

Lib::Result<RemoteSettings> FromPage(const nlohmann::json& page, RemoteSettings s) {
  if (!page.is_object()) return Lib::Fail("设置格式无效");
  Lib::Status taken = Take(page, "PushLogSize", s.push_log_size, "更新记录条数");
  if (taken && page.contains("Mqtt")) {
    const auto& m = page["Mqtt"];
    if (!m.is_object()) return Lib::Fail("MQTT设置格式无效");
    auto& b = s.mqtt.broker;
    for (auto step :
         {Take(m, "Enabled", s.mqtt.enabled, "启用"), Take(m, "Host", b.host, "服务器地址"),
          Take(m, "Port", b.port, "端口"), Take(m, "Prefix", s.mqtt.prefix, "主题前缀"),
          Take(m, "User", b.user, "用户名"), Take(m, "Passwd", b.passwd, "密码"), Take(m, "Tls", b.tls, "TLS")})
      if (taken && !step) taken = step;
  }
  if (!taken) return std::unexpected(taken.error());
  if (s.push_log_size < 1 || s.push_log_size > Editor::kPushLogMaxSize)
    return Lib::Fail("更新记录条数应在1到" + std::to_string(Editor::kPushLogMaxSize) + "之间");
  if (s.mqtt.prefix.find_first_of("+#") != std::string::npos || s.mqtt.prefix.find('\0') != std::string::npos)
    return Lib::Fail("主题前缀不能包含 + 或 #");
  while (!s.mqtt.prefix.empty() && s.mqtt.prefix.back() == '/') s.mqtt.prefix.pop_back();
  if (s.mqtt.enabled && s.mqtt.broker.host.empty()) return Lib::Fail("请填写MQTT服务器地址");
  if (s.mqtt.broker.port < 1 || s.mqtt.broker.port > 65535) return Lib::Fail("端口应在1到65535之间");
  return s;
}

}  // namespace app

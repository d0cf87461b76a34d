// The bridge's wire format, decoded and encoded here only. The window's page
// posts one JSON text {"kind", "id", "name", "args" | "data"} per message and
// is answered by a script; a browser page posts {"name", "args" | "data",
// "client"} to /bridge/<kind> and is answered by {"result"} or 400 {"error"}.
// Events reach a window page as a script, a browser page as an SSE frame.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace app {

struct BridgeMessage {
  std::string kind;                               // "call", "emit" or "runtime"
  nlohmann::json id;                              // the window page's reply id; null over HTTP
  std::string name;                               // operation, event or runtime function
  nlohmann::json args = nlohmann::json::array();  // a call's arguments, an emit's values
  std::optional<int> client;                      // browser mode: the emitting page's event client
  std::string malformed;                          // why the message cannot run; empty when it can
};

struct BridgeReply {
  bool ok = true;
  nlohmann::json value;  // the result, or the error text
};

// A window message: the kind comes with it. Without an id nothing can be
// answered, so such a message decodes to nullopt.
std::optional<BridgeMessage> DecodeWindowMessage(std::string_view text);
// The body of POST /bridge/<kind>.
BridgeMessage DecodeHttpMessage(std::string_view kind, std::string_view body);

// The script that settles the window page's pending message.
std::string WindowReplyScript(const nlohmann::json& id, const BridgeReply& reply);
// The script that hands an event to the window page.
std::string WindowEventScript(const std::string& name, const nlohmann::json& values);
// The script, run before the page's own, that gives it the catalogue.
std::string WindowCatalogueScript(const nlohmann::json& catalogue);

struct HttpReply {
  int status = 200;
  std::string body;  // JSON
};
HttpReply HttpBridgeReply(const BridgeReply& reply);
// Any JSON answer of browser mode (the catalogue, a refusal).
std::string HttpJsonText(const nlohmann::json& value);
// One Server-Sent Events frame carrying an event.
std::string EventStreamFrame(const std::string& name, const nlohmann::json& values);

}  // namespace app

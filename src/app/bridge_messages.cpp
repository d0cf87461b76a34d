#include "app/bridge_messages.h"

#include "platform/event_bus.h"

namespace app {

namespace {

// The shape each kind must have, named in the answer to a malformed one.
std::string ShapeOf(const std::string& kind) {
  if (kind == "call") return "a call is {\"name\": text, \"args\": [...]}";
  if (kind == "emit") return "an event is {\"name\": text, \"data\": [...]}";
  if (kind == "runtime") return "a runtime call is {\"name\": text, \"args\": [...]}";
  return "unknown bridge message kind " + kind;
}

// Fills in everything but the id from one parsed message of `kind`.
BridgeMessage FromJson(std::string kind, const nlohmann::json& body) {
  BridgeMessage message;
  message.kind = std::move(kind);
  if (message.kind != "call" && message.kind != "emit" && message.kind != "runtime") {
    message.malformed = ShapeOf(message.kind);
    return message;
  }
  if (body.is_discarded() || !body.is_object() || !body.contains("name") || !body["name"].is_string()) {
    message.malformed = ShapeOf(message.kind);
    return message;
  }
  message.name = body["name"].get<std::string>();
  if (message.kind == "emit") {
    if (body.contains("data")) {
      if (!body["data"].is_array())
        message.malformed = "event data must be a list";
      else
        message.args = body["data"];
    }
    if (body.contains("client") && body["client"].is_number_integer()) message.client = body["client"].get<int>();
  } else if (body.contains("args")) {
    message.args = body["args"];  // the catalogue refuses a value that is not a list
  }
  return message;
}

// ASCII-only JSON is a valid JavaScript literal in every engine.
std::string JsLiteral(const nlohmann::json& value) {
  return value.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
}

}  // namespace

std::optional<BridgeMessage> DecodeWindowMessage(std::string_view text) {
  auto body = nlohmann::json::parse(text, nullptr, false);
  if (body.is_discarded() || !body.is_object() || !body.contains("id")) return std::nullopt;
  const std::string kind = body.contains("kind") && body["kind"].is_string() ? body["kind"].get<std::string>() : "";
  BridgeMessage message = FromJson(kind, body);
  message.id = body["id"];
  return message;
}

BridgeMessage DecodeHttpMessage(std::string_view kind, std::string_view body) {
  return FromJson(std::string(kind), nlohmann::json::parse(body, nullptr, false));
}

std::string WindowReplyScript(const nlohmann::json& id, const BridgeReply& reply) {
  return "window.__dalveroBridge.resolve(" + JsLiteral(id) + "," + (reply.ok ? "true" : "false") + "," +
         JsLiteral(reply.value) + ")";
}

std::string WindowEventScript(const std::string& name, const nlohmann::json& values) {
  return "window.__dalveroBridge&&window.__dalveroBridge.event(" + JsLiteral(name) + "," + JsLiteral(values) + ")";
}

std::string WindowCatalogueScript(const nlohmann::json& catalogue) {
  return "window.__dalveroCatalogue=" + JsLiteral(catalogue) + ";";
}

HttpReply HttpBridgeReply(const BridgeReply& reply) {
  if (reply.ok) return {200, HttpJsonText({{"result", reply.value}})};
  return {400, HttpJsonText({{"error", reply.value}})};
}

// Texts from files and peers may hold invalid UTF-8: replaced, not thrown,
// as in events.
std::string HttpJsonText(const nlohmann::json& value) { return Platform::EventJsonText(value); }

std::string EventStreamFrame(const std::string& name, const nlohmann::json& values) {
  nlohmann::json event = {{"name", name}, {"data", values}};
  return "data: " + Platform::EventJsonText(event) + "\n\n";
}

}  // namespace app

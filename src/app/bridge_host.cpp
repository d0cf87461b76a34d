#include "app/bridge_host.h"

#include <exception>
#include <vector>

#include "app/operation_catalogue.h"
#include "lib/media_type.h"
#include "platform/carried_files.h"

namespace app {

namespace {

// Browsers ask for it on their own; there is no such carried file.
constexpr const char* kFavicon = "/favicon.ico";

BridgeReply FromResult(const Lib::Result<nlohmann::json>& result) {
  if (!result) return {false, result.error().text};
  return {true, *result};
}

}  // namespace

BridgeHost::BridgeHost(App& app, Platform::ShellRuntime& runtime, AssetOrigin origin)
    : app_(app), runtime_(runtime), loader_(app, std::move(origin)) {}

BridgeReply BridgeHost::Handle(const BridgeMessage& message, const void* origin) {
  if (!message.malformed.empty()) return {false, message.malformed};
  const auto& catalogue = OperationCatalogue::Instance();
  // Whatever a handler throws is this message's error, never the transport's.
  try {
    if (message.kind == "call") return FromResult(catalogue.Call(app_, message.name, message.args));
    if (message.kind == "runtime") return FromResult(catalogue.CallRuntime(app_, runtime_, message.name, message.args));
    runtime_.Events().Emit(message.name, std::vector<nlohmann::json>(message.args.begin(), message.args.end()), origin);
    return {true, nullptr};
  } catch (const std::exception& e) {
    return {false, message.name + ": " + e.what()};
  }
}

std::string BridgeHost::AnswerWindowMessage(std::string_view text, const void* origin) {
  auto message = DecodeWindowMessage(text);
  if (!message) return {};
  return WindowReplyScript(message->id, Handle(*message, origin));
}

HttpReply BridgeHost::AnswerHttpMessage(std::string_view kind, std::string_view body,
                                        const std::function<const void*(int client)>& client_origin) {
  BridgeMessage message = DecodeHttpMessage(kind, body);
  const void* origin = message.client ? client_origin(*message.client) : nullptr;
  return HttpBridgeReply(Handle(message, origin));
}

AssetResponse BridgeHost::ServeAsset(const AssetRequest& request) {
  AssetResponse response;
  try {
    if (request.method == "GET") {
      std::string path = request.path == "/" ? "index.html" : request.path.substr(1);
      if (auto file = Platform::FindCarriedFile(path)) {
        response.SetHeader("Content-Type", Lib::MediaTypeOr(path));
        response.body.assign(file->data(), file->size());
        return response;
      }
      if (request.path == kFavicon) {
        response.status = 404;
        return response;
      }
    }
    loader_.ServeHTTP(response, request);
  } catch (const std::exception& e) {
    response = AssetResponse{};
    response.status = 500;
    response.body = e.what();
  }
  return response;
}

}  // namespace app

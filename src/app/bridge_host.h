// The bridge host: everything the page reaches of the back end, whatever
// carries it.
//
// How the bridge works. The page (frontend/src/bridge/runtime.js) sends three
// kinds of message: "call" runs an operation of the OperationCatalogue,
// "emit" puts an event on the shell runtime's event bus, and "runtime" runs
// one of the catalogue's window functions (Quit, WindowFullscreen,
// WindowUnfullscreen, ClipboardSetText) on the transport's shell runtime.
// Two transports carry them: the desktop window (src/shell/gtk_shell.cpp,
// WebKit script messages and the dalvero:// scheme) and browser mode
// (src/browser/browser_server.cpp, HTTP on 127.0.0.1 and Server-Sent
// Events). A transport only moves bytes: it hands the message text to
// AnswerWindowMessage or AnswerHttpMessage, sends back what they return,
// and passes every other request of the page to ServeAsset. The wire format
// is decoded and encoded in app/bridge_messages.* alone; the decoded message
// is run by Handle, the same for both transports. Events from the back end
// reach each transport through the event bus's sinks.
//
// Thread-safety: every method may be called from any thread, several at a
// time; they block while the operation runs, so transports call them off
// their UI thread.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "app/app.h"
#include "app/asset_http.h"
#include "app/bridge_messages.h"
#include "app/file_loader.h"
#include "platform/shell_runtime.h"

namespace app {

class BridgeHost {
 public:
  // `origin` names the forms under which the page addresses the assets.
  BridgeHost(App& app, Platform::ShellRuntime& runtime, AssetOrigin origin);

  // Sets the asset origin once it is known (browser mode: after binding).
  void SetAssetOrigin(AssetOrigin origin) { loader_.SetOrigin(std::move(origin)); }

  // Runs one decoded message. `origin` is the sending page, which has seen
  // its own emits already, so they are not sent back to it.
  BridgeReply Handle(const BridgeMessage& message, const void* origin);

  // A window page's message text to the script that answers it; empty when
  // the message carries no id to answer.
  std::string AnswerWindowMessage(std::string_view text, const void* origin);
  // The body of a browser page's POST /bridge/<kind> to the HTTP answer.
  // `client_origin` maps the page's event client id to its sink origin.
  HttpReply AnswerHttpMessage(std::string_view kind, std::string_view body,
                              const std::function<const void*(int client)>& client_origin);

  // Every other request of the page: a GET for a carried file is answered
  // from the embedded files, anything else goes to the loader. Never throws:
  // the page would otherwise wait for ever.
  AssetResponse ServeAsset(const AssetRequest& request);

 private:
  App& app_;
  Platform::ShellRuntime& runtime_;
  FileLoader loader_;
};

}  // namespace app

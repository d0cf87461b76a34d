// The bridge's small operations: greeting, store handle, web settings,
// carried template files, map script flag, application mode and the
// components snapshot.
#include <string>

#include "app/app.h"
#include "platform/carried_files.h"
#include "platform/event_bus.h"

namespace app {

std::string App::Greet(const std::string& name) { return "Hello " + name + ", It's show time!"; }

// The store itself stays in the back end; the page only learns that it exists.
nlohmann::json App::GetSQL() { return nlohmann::json::object(); }

int App::GetSocketPort() { return editorweb_ ? editorweb_->GetPort() : 0; }

std::string App::GetSocketToken() { return editorweb_ ? editorweb_->GetToken() : std::string(); }

Lib::Result<std::string> App::SendFileToFront(const std::string& path) {
  // Only carried template files are readable this way; the file system never is.
  static constexpr std::string_view kTemplates = "templates/static/";
  auto file = path.starts_with(kTemplates) ? Platform::FindCarriedFile(path) : std::nullopt;
  if (!file) return Lib::NotFound("open " + path + ": file does not exist");
  return std::string(*file);
}

bool App::CheckMapAPILoaded() { return Fields().mapapiloaded; }

void App::SetupAppMode(const std::string& mode) {
  UpdateFields([&](PlainFields& f) { f.appmode = mode; });
}

void App::UIEmitComponentsData(const std::vector<nlohmann::json>& values) {
  if (values.empty()) return;
  const auto& first = values.front();
  std::string text = first.is_string() ? first.get<std::string>() : Platform::EventJsonText(first);
  UpdateFields([&](PlainFields& f) { f.displaycompo = std::move(text); });
}

}  // namespace app

#include "platform/dialog_folder.h"

#include <cctype>
#include <system_error>

#include "lib/file_io.h"
#include "lib/user_folders.h"

namespace Platform {

namespace {

constexpr std::string_view kFolderKey = "folder=";

}  // namespace

std::string AnyCasePattern(std::string_view pattern) {
  std::string out;
  for (char c : pattern) {
    const auto u = static_cast<unsigned char>(c);
    if (std::isalpha(u)) {
      out += '[';
      out += static_cast<char>(std::tolower(u));
      out += static_cast<char>(std::toupper(u));
      out += ']';
    } else {
      out += c;
    }
  }
  return out;
}

Lib::Result<std::filesystem::path> DialogSettingsFile() {
  auto folder = Lib::UserFolder(Lib::UserFolderKind::Config);
  if (!folder) return std::unexpected(folder.error());
  return *folder / "dialogs.conf";
}

std::filesystem::path DialogStartFolder(const std::filesystem::path& settings) {
  if (auto text = Lib::ReadWholeFile(settings); text && text->starts_with(kFolderKey)) {
    std::string_view folder = std::string_view(*text).substr(kFolderKey.size());
    if (const auto end = folder.find('\n'); end != std::string_view::npos) folder = folder.substr(0, end);
    std::error_code error;
    if (!folder.empty() && std::filesystem::is_directory(folder, error)) return std::filesystem::path(folder);
  }
  auto home = Lib::HomeFolder();
  return home ? *home : std::filesystem::path();
}

Lib::Status RememberDialogFolder(const std::filesystem::path& settings, const std::filesystem::path& chosen) {
  if (auto made = Lib::CreateUserFolder(settings.parent_path()); !made) return made;
  auto out = Lib::ReplacingFile::Create(settings);
  if (!out) return std::unexpected(out.error());
  if (auto written = out->Write(std::string(kFolderKey) + chosen.parent_path().string() + "\n"); !written)
    return written;
  return out->Commit();
}

}  // namespace Platform

// What the file dialogs keep between runs and how they match names: they
// open in the folder last used (kept as "folder=PATH" in "dialogs.conf" of
// the user's settings folder; the home folder at first), and their patterns
// match names in any letter case. No GTK here. Plain functions.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "lib/result.h"

namespace Platform {

// "*.QOVE" becomes "*.[qQ][oO][vV][eE]": the same glob for any letter case.
std::string AnyCasePattern(std::string_view pattern);

// The settings file of the dialogs' folder.
Lib::Result<std::filesystem::path> DialogSettingsFile();

// The folder last used when it still is one, else the home folder (empty
// when there is none either).
std::filesystem::path DialogStartFolder(const std::filesystem::path& settings);

// Keeps the folder of `chosen` (a file the user picked) for the next dialog.
Lib::Status RememberDialogFolder(const std::filesystem::path& settings, const std::filesystem::path& chosen);

}  // namespace Platform

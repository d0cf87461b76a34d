// A file the program was asked to open: given on the command line, or handed
// over by a second launch to the running window. The page fetches it with
// the bound operation TakeLaunchFile and opens it in the designer (a
// project) or in display mode (a view code file). Plain value.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "app/kiosk_start.h"

namespace app {

inline constexpr const char* kLaunchFileProject = "project";
inline constexpr const char* kLaunchFileViewCode = "viewcode";
// Sent (without values) when a file arrives while the page runs.
inline constexpr const char* kLaunchFilePendingEvent = "LaunchFilePending";

struct LaunchFile {
  std::string Path;                 // absolute
  std::string Kind;                 // kLaunchFileProject or kLaunchFileViewCode; both empty: none
  std::optional<KioskStart> Kiosk;  // a view code file shown unattended
};

// The kind of a file by its extension (".QOVE" or ".QOVC", any case), or
// nothing for any other file.
std::optional<std::string> LaunchFileKind(const std::string& path);

inline void to_json(nlohmann::json& j, const LaunchFile& f) {
  j = nlohmann::json{{"Path", f.Path}, {"Kind", f.Kind}};
  if (f.Kiosk) j["Kiosk"] = *f.Kiosk;
}

}  // namespace app

// A view shown unattended: `dalvero --display FILE.QOVC` opens the file in
// display mode without dialogs, with the password read from a file, and may
// go full screen, play and start the remote service. The page it shows is
// remembered in the user's state folder, so a program restarted after a
// crash comes back on the same page. Plain values and functions.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "lib/result.h"

namespace app {

struct KioskStart {
  // From the password file; travels only to the page, never to a log.
  std::string Password;
  bool HasPassword = false;
  bool Fullscreen = false;
  std::string Play;  // "loop", "random" or empty (the slider's manual mode)
  int Interval = 0;  // seconds; 0 keeps the default
  bool Remote = false;
  std::string RemoteHost = "127.0.0.1";
  int RemotePort = 0;  // first port tried; 0: the usual one
  std::string Page;    // the page shown when this file was last displayed
};

inline void to_json(nlohmann::json& j, const KioskStart& k) {
  j = nlohmann::json{{"Password", k.Password},
                     {"HasPassword", k.HasPassword},
                     {"Fullscreen", k.Fullscreen},
                     {"Play", k.Play},
                     {"Interval", k.Interval},
                     {"Remote", k.Remote},
                     {"RemoteHost", k.RemoteHost},
                     {"RemotePort", k.RemotePort},
                     {"Page", k.Page}};
}

// The password kept in `path`: a regular file of the user's own that no one
// else may read or write (mode 0600 or stricter). One trailing line break is
// not part of the password. Anything else is refused with the reason.
Lib::Result<std::string> ReadPasswordFile(const std::filesystem::path& path);

// Where the shown page is remembered, in the user's state folder.
Lib::Result<std::filesystem::path> KioskPageFile();
// Remembers `page` (a page id) as the one shown of the view code file `view`.
Lib::Status RememberKioskPage(const std::filesystem::path& file, const std::string& view, const std::string& page);
// The page remembered for `view`, or empty text when none is (another file's
// page, a missing or unreadable file).
std::string RecalledKioskPage(const std::filesystem::path& file, const std::string& view);

}  // namespace app

// What an outside program's update does, whichever way it arrives: the
// "/ai" endpoint's form and the MQTT subscriber's messages take the same
// checks and give the same answers. A 21-byte key names a component, whose
// content event is sent; a 36-byte key names a sheet, whose rows are pushed
// into the display store (logged in the push log under `source`).
// Runs on the caller's thread; the store and the log take their own locks.
#pragma once

#include <string>

#include "app/app.h"

namespace app {

inline constexpr std::size_t kComponentIdBytes = 21;
inline constexpr std::size_t kSheetKeyBytes = 36;

// The answer text: "ok" after the update and its event, else why not.
std::string ApplyDeviceUpdate(App& app, const std::string& key, const std::string& data, bool replace,
                              const std::string& source);

// The answer to a key that names neither a component nor a sheet.
inline constexpr const char* kUnknownDeviceKey = "未知操作，程序未支持。";

}  // namespace app

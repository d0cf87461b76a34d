// Opens a file with the desktop's default application for its type.
#pragma once

#include <string>

#include "lib/result.h"

namespace Platform {

// Starts the opener and returns without waiting for the application.
Lib::Status OpenWithDefaultApp(const std::string& path);

}  // namespace Platform

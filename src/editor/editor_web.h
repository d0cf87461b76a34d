// Web settings record: a port and a token. Declared for the bridge's
// GetSocketPort/GetSocketToken; nothing in the program fills it yet.
#pragma once

#include <string>

namespace Editor {

struct EditorWeb {
  int Port = 0;
  std::string Token;
};

}  // namespace Editor

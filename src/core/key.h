// The application's key set. Placeholder until the cipher layer lands: start-up
// only needs an object or an error from it.
#pragma once

#include "lib/result.h"

namespace Core {

class KEY {
 public:
  Lib::Status initAppKeys() { return {}; }
};

}  // namespace Core

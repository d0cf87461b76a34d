// An in-memory SQLite store with its lock. Placeholder until the data layer
// lands: start-up only needs an object or an error.
#pragma once

#include <memory>
#include <mutex>

#include "lib/result.h"

namespace Editor {

class EditorSQL {
 public:
  std::mutex Mutex;
};

inline Lib::Result<std::shared_ptr<EditorSQL>> NewSQL() { return std::make_shared<EditorSQL>(); }

}  // namespace Editor

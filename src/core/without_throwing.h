// The guard that keeps a failed allocation of a large image (in the format
// readers and writers) an error value instead of an exception.
#pragma once

#include <new>

#include "lib/result.h"

namespace Core {

// Runs `f` (returning a Lib::Result or Lib::Status); an allocation failure
// becomes an error instead of an exception leaving the operation.
template <class F>
auto WithoutThrowing(F&& f) -> decltype(f()) {
  try {
    return f();
  } catch (const std::bad_alloc&) {
    return Lib::Fail("out of memory");
  }
}

}  // namespace Core

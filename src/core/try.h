// Early-return helpers for Lib::Result / Lib::Status chains in the format
// readers and writers, which run long straight sequences of fallible steps,
// and the guard that keeps a failed allocation of a large image an error value.
#pragma once

#include <new>

#include "lib/result.h"

// Declares `var` from a Result expression, returning its error if any.
#define DALVERO_TRY(var, expr) \
  auto var = (expr);           \
  if (!var) return std::unexpected(var.error())

// Returns the error of a Status expression, if any.
#define DALVERO_TRY_STATUS(expr) \
  if (auto status_ = (expr); !status_) return std::unexpected(status_.error())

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

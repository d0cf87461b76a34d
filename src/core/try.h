// Early-return helpers for Lib::Result / Lib::Status chains in the format
// readers and writers, which run long straight sequences of fallible steps.
#pragma once

// Declares `var` from a Result expression, returning its error if any.
#define DALVERO_TRY(var, expr) \
  auto var = (expr);           \
  if (!var) return std::unexpected(var.error())

// Returns the error of a Status expression, if any.
#define DALVERO_TRY_STATUS(expr) \
  if (auto status_ = (expr); !status_) return std::unexpected(status_.error())

// Error values shared by every layer: operations that can fail return a
// Lib::Result<T> (or Lib::Status) and never throw across their boundary.
#pragma once

#include <expected>
#include <string>
#include <utility>

namespace Lib {

struct Error {
  std::string text;  // shown to the user or passed on unchanged
};

template <class T>
using Result = std::expected<T, Error>;
using Status = std::expected<void, Error>;

inline std::unexpected<Error> Fail(std::string text) { return std::unexpected<Error>(Error{std::move(text)}); }

}  // namespace Lib

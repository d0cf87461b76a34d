// Error values shared by every layer: operations that can fail return a
// Lib::Result<T> (or Lib::Status) and never throw across their boundary.
// An error carries a kind for callers that must tell failures apart, and a
// text that is shown to the user or passed on unchanged.
#pragma once

#include <expected>
#include <string>
#include <utility>

namespace Lib {

enum class ErrorKind {
  Failed,           // nothing more specific is known
  NotFound,         // the thing asked for does not exist
  InvalidArgument,  // the caller's input cannot be used
  Corrupt,          // stored or received data is damaged
  Io,               // reading or writing failed
  NotReady,         // a part of the program is not available (failed start-up)
  Refused,          // the user or a peer declined
};

struct Error {
  std::string text;
  ErrorKind kind = ErrorKind::Failed;

  bool Is(ErrorKind k) const { return kind == k; }
};

template <class T>
using Result = std::expected<T, Error>;
using Status = std::expected<void, Error>;

inline std::unexpected<Error> Fail(ErrorKind kind, std::string text) {
  return std::unexpected<Error>(Error{std::move(text), kind});
}
inline std::unexpected<Error> Fail(std::string text) { return Fail(ErrorKind::Failed, std::move(text)); }

inline std::unexpected<Error> NotFound(std::string text) { return Fail(ErrorKind::NotFound, std::move(text)); }
inline std::unexpected<Error> InvalidArgument(std::string text) {
  return Fail(ErrorKind::InvalidArgument, std::move(text));
}
inline std::unexpected<Error> Corrupt(std::string text) { return Fail(ErrorKind::Corrupt, std::move(text)); }
inline std::unexpected<Error> IoFailure(std::string text) { return Fail(ErrorKind::Io, std::move(text)); }
inline std::unexpected<Error> NotReady(std::string text) { return Fail(ErrorKind::NotReady, std::move(text)); }
inline std::unexpected<Error> Refused(std::string text) { return Fail(ErrorKind::Refused, std::move(text)); }

}  // namespace Lib

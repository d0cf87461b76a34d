// Turns the calling thread's OpenSSL error queue into an error text and
// clears it, so one failure never leaks into the next call's message.
#pragma once

#include <string>
#include <string_view>

namespace Lib {

// "<what>: <first queued OpenSSL reason>" (or "<what>" alone when the queue
// is empty). Always empties the queue.
std::string OpenSslError(std::string_view what);

}  // namespace Lib

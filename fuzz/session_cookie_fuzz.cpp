// The remote console's session cookie, checked as an HS256 token of the
// current user and password.
//
// First byte 0: the rest is the cookie value as sent; no such value may
// pass, as the fuzzer cannot forge a signature. Otherwise the rest is a
// header and a claims text (split at the first line feed) that the target
// signs itself, so the token's header and claims are read past the
// signature check.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/rsession.h"
#include "lib/cipher.h"
#include "lib/jwt_hmac.h"

namespace {

const std::string kCookieKey = "fuzz-cookie-key-of-thirty-two-b!";

std::string SignedToken(std::string_view header, std::string_view claims) {
  std::string token = Lib::Base64UrlEncode(header) + "." + Lib::Base64UrlEncode(claims);
  return token + "." + Lib::Base64UrlEncode(Lib::HmacSha256(kCookieKey, token));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Core::RSession* session = [] {
    auto* s = new Core::RSession("qov", kCookieKey);
    s->ResetRSession();
    return s;
  }();
  if (size == 0) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  if (data[0] == 0) {
    if (session->CheckCookie(rest)) std::abort();
    return 0;
  }
  const auto split = rest.find('\n');
  const std::string_view header = rest.substr(0, split);
  const std::string_view claims = split == std::string_view::npos ? std::string_view() : rest.substr(split + 1);
  (void)session->CheckCookie(SignedToken(header, claims));
  return 0;
}

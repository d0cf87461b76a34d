// Compact JSON Web Tokens signed with HMAC-SHA-2 (RFC 7519 / RFC 7515).
// Only HS256, HS384 and HS512 are ever accepted: "none" and every other
// algorithm are refused before any signature work. Signatures are compared
// in constant time. Stateless and thread-safe.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "lib/result.h"

namespace Lib {

// The error text of a token whose header names an algorithm outside the
// HMAC-SHA-2 family.
inline constexpr std::string_view kJwtAlgorithmRefused = "jwt: signing method not allowed";

std::string Base64UrlEncode(std::string_view bytes);
// Strict: only the URL-safe alphabet, no padding, no stray trailing bits.
Result<std::string> Base64UrlDecode(std::string_view text);

// Signs `claims` under `key` with `alg` (one of HS256, HS384, HS512); the
// header is {"alg": alg, "typ": "JWT"}.
Result<std::string> JwtSignHmac(const nlohmann::json& claims, std::string_view key, std::string_view alg = "HS256");

// Checks the token's form and its signature under `key` and returns its
// claims. Fails with kJwtAlgorithmRefused when the header names no HMAC-SHA-2
// algorithm, with another "jwt: ..." text for every other fault.
Result<nlohmann::json> JwtVerifyHmac(std::string_view token, std::string_view key);

}  // namespace Lib

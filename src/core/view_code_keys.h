// Key derivations of the view code format, shared by its writer and reader.
// Every function is pure and thread-safe. Names follow the format's
// description (docs/formats/view-code-file.md): d, b, e, l, u, B, a, k.
#pragma once

#include <string>
#include <string_view>

#include "lib/result.h"

namespace Core::ViewCodeKeys {

inline constexpr long kMinPasswordIterations = 10000;  // d is drawn from
inline constexpr long kMaxPasswordIterations = 19999;  // this range

// b = SHA-256(PBKDF2(salt = program key, password, d)).
Lib::Result<std::string> PasswordDigest(std::string_view password, long d);
// l = PBKDF2(salt = document key, password = b).
Lib::Result<std::string> HeaderKey(std::string_view document_key, std::string_view b);
// B = PBKDF2(salt = u, password = b).
Lib::Result<std::string> BodyKey(std::string_view u, std::string_view b);
// a = SHA-256(B || l).
std::string InnerDbKey(std::string_view body_key, std::string_view header_key);
// k = PBKDF2(salt = u, password = b, n) with n = ((B[e] + a[e]) mod 10) * 5000,
// raised to the 10000 floor by the derivation.
Lib::Result<std::string> OuterDbKey(std::string_view u, std::string_view b, std::string_view body_key,
                                    std::string_view inner_key, int e);

}  // namespace Core::ViewCodeKeys

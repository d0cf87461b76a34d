// EncryptData together with the SHA-256 of its output, in one pass: each
// piece of the plain text is put into the output, enciphered in place and
// hashed while it is still in cache. For database images of tens of
// megabytes, where separate passes and buffers cost as much as the
// cipher itself. Stateless, thread-safe.
#pragma once

#include <string>
#include <string_view>

#include "lib/result.h"

namespace Lib {

struct DigestedCipherText {
  std::string enciphered;  // as EncryptData gives it: IV, then cipher text
  std::string digest;      // SHA-256 of `enciphered`
};

Result<DigestedCipherText> EncryptAndDigest(std::string_view key, std::string_view plain);

}  // namespace Lib

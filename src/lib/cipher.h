// Symmetric cipher operations of the protected formats: AES in CFB mode
// (128-bit segments) with a fresh IV per call, PBKDF2-HMAC-SHA-256,
// SHA-256, Base64 and constant-time comparison. The functions are stateless
// and thread-safe; a stream object belongs to one thread at a time.
// Byte strings are held in std::string (arbitrary byte values).
#pragma once

#include <openssl/types.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "lib/result.h"

namespace Lib {

inline constexpr std::size_t kIvSize = 16;
inline constexpr int kMinPasswdIterations = 10000;

// 16 fresh random IV bytes followed by `plain` enciphered with AES-CFB128
// under `key` (16, 24 or 32 bytes). Output is always 16 bytes longer.
Result<std::string> EncryptData(std::string_view key, std::string_view plain);

// Inverse of EncryptData. A wrong key is not detected: it gives wrong bytes
// of the right length. Fails with "密文长度不足" below 16 bytes.
Result<std::string> DecryptData(std::string_view key, std::string_view enciphered);

// DecryptData over the caller's buffer: deciphers in place and drops the IV,
// so a large record needs no second buffer.
Status DecryptDataInPlace(std::string_view key, std::string& enciphered);

// PBKDF2-HMAC-SHA-256, 32 bytes. Counts below 10000 (including -1) are
// raised to 10000.
Result<std::string> CryptPasswd(std::string_view salt, std::string_view password, long iterations);

// SHA-256 digest, 32 bytes.
std::string Sha256(std::string_view data);

// HMAC-SHA-256, 32 bytes.
std::string HmacSha256(std::string_view key, std::string_view data);

// AES-CFB128 continued over consecutive pieces, as one call over their
// concatenation would run: for data too large to handle in one go.
class CfbStream {
 public:
  static Result<CfbStream> Start(std::string_view key, std::string_view iv, bool encrypt);
  // `n` bytes from `in` to `out`, which may be the same.
  Status Update(const char* in, char* out, std::size_t n);

 private:
  struct Free {
    void operator()(EVP_CIPHER_CTX* ctx) const;
  };
  explicit CfbStream(std::unique_ptr<EVP_CIPHER_CTX, Free> ctx) : ctx_(std::move(ctx)) {}
  std::unique_ptr<EVP_CIPHER_CTX, Free> ctx_;
};

// SHA-256 over consecutive pieces.
class Sha256Stream {
 public:
  Sha256Stream();
  void Update(std::string_view piece);
  // The digest, 32 bytes; the stream is spent afterwards.
  std::string Finish();

 private:
  struct Free {
    void operator()(EVP_MD_CTX* ctx) const;
  };
  std::unique_ptr<EVP_MD_CTX, Free> ctx_;
};

// Standard Base64 (RFC 4648 alphabet with padding).
std::string Base64Encode(std::string_view data);
Result<std::string> Base64Decode(std::string_view text);

// Equal length and bytes, in time independent of where they differ.
bool ConstantTimeEqual(std::string_view a, std::string_view b);

}  // namespace Lib

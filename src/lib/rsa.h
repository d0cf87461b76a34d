// RSA operations of the protected formats on OpenSSL 3: 2048-bit key
// generation, PKCS#1 PEM text in both directions, RSA-OAEP (SHA-256, MGF1
// SHA-256, empty label) and RSASSA-PKCS1-v1_5 signatures over SHA-256
// digests. Stateless, thread-safe; a key may be shared between threads.
#pragma once

#include <openssl/evp.h>

#include <memory>
#include <string>
#include <string_view>

#include "lib/result.h"

namespace Lib {

// An RSA key; a private key also serves every public-key operation.
using RsaKey = std::shared_ptr<EVP_PKEY>;

inline constexpr int kRsaBits = 2048;

// A fresh 2048-bit pair with two primes and exponent 65537.
Result<RsaKey> GenerateRsaKey();

// PEM texts: PKCS#1 RSAPrivateKey under "RSA PRIVATE KEY", PKCS#1
// RSAPublicKey under "RSA PUBLIC KEY", 64-character lines.
Result<std::string> PrivateKeyToPEM(const RsaKey& key);
Result<std::string> PublicKeyToPEM(const RsaKey& key);

// Decode the first PEM block. A missing block or another label fails with
// "无效的PEM格式私钥" / "无效的PEM格式公钥"; a bad structure with the
// parser's error.
Result<RsaKey> PEM2PrivateKey(std::string_view pem);
Result<RsaKey> PEM2PublicKey(std::string_view pem);

// RSA-OAEP: at most 190 bytes in, 256 bytes out for a 2048-bit key.
Result<std::string> EncryptRSAData(const RsaKey& public_key, std::string_view plain);
Result<std::string> DecryptRSAData(const RsaKey& private_key, std::string_view enciphered);

struct Signed {
  std::string digest;     // SHA-256 of the data, 32 bytes
  std::string signature;  // RSASSA-PKCS1-v1_5 over the digest
};
Result<Signed> SignData(std::string_view data, const RsaKey& private_key);
// The signature of data whose SHA-256 is `digest`.
Result<std::string> SignDigest(std::string_view digest, const RsaKey& private_key);

// The readers' signature check: the signature must verify against the
// SHA-256 of `data` under `public_key`, and `digest` must equal that
// SHA-256. Either failure gives the same verification error.
Status CheckSignature(std::string_view data, std::string_view signature, std::string_view digest,
                      const RsaKey& public_key);

}  // namespace Lib

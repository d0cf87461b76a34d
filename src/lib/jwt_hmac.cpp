#include "lib/jwt_hmac.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace Lib {

namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

const EVP_MD* HmacDigest(std::string_view alg) {
  if (alg == "HS256") return EVP_sha256();
  if (alg == "HS384") return EVP_sha384();
  if (alg == "HS512") return EVP_sha512();
  return nullptr;
}

Result<std::string> Mac(const EVP_MD* md, std::string_view key, std::string_view data) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (!HMAC(md, key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(data.data()),
            data.size(), out, &len))
    return Fail("jwt: HMAC failed");
  return std::string(reinterpret_cast<const char*>(out), len);
}

Result<nlohmann::json> DecodeJsonPart(std::string_view part, const char* what) {
  auto raw = Base64UrlDecode(part);
  if (!raw) return Fail(std::string("jwt: malformed ") + what);
  auto value = nlohmann::json::parse(*raw, nullptr, false);
  if (value.is_discarded() || !value.is_object()) return Fail(std::string("jwt: malformed ") + what);
  return value;
}

}  // namespace

std::string Base64UrlEncode(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() * 4 + 2) / 3);
  std::size_t i = 0;
  auto at = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
  for (; i + 3 <= bytes.size(); i += 3) {
    uint32_t v = (at(i) << 16) | (at(i + 1) << 8) | at(i + 2);
    for (int s = 18; s >= 0; s -= 6) out += kAlphabet[(v >> s) & 63];
  }
  if (bytes.size() - i == 1) {
    uint32_t v = at(i) << 16;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
  } else if (bytes.size() - i == 2) {
    uint32_t v = (at(i) << 16) | (at(i + 1) << 8);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
  }
  return out;
}

Result<std::string> Base64UrlDecode(std::string_view text) {
  if (text.size() % 4 == 1) return Fail("base64url: bad length");
  std::string out;
  out.reserve(text.size() * 3 / 4);
  uint32_t acc = 0;
  int bits = 0;
  for (char c : text) {
    auto pos = kAlphabet.find(c);
    if (pos == std::string_view::npos) return Fail("base64url: illegal character");
    acc = (acc << 6) | static_cast<uint32_t>(pos);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((acc >> bits) & 0xff);
    }
  }
  if (bits > 0 && (acc & ((1u << bits) - 1)) != 0) return Fail("base64url: stray bits");
  return out;
}

Result<std::string> JwtSignHmac(const nlohmann::json& claims, std::string_view key, std::string_view alg) {
  const EVP_MD* md = HmacDigest(alg);
  if (!md) return Fail(std::string(kJwtAlgorithmRefused));
  nlohmann::json header = {{"alg", alg}, {"typ", "JWT"}};
  std::string signing_input = Base64UrlEncode(header.dump()) + "." + Base64UrlEncode(claims.dump());
  auto mac = Mac(md, key, signing_input);
  if (!mac) return std::unexpected(mac.error());
  return signing_input + "." + Base64UrlEncode(*mac);
}

Result<nlohmann::json> JwtVerifyHmac(std::string_view token, std::string_view key) {
  auto first = token.find('.');
  auto second = first == std::string_view::npos ? first : token.find('.', first + 1);
  if (second == std::string_view::npos || token.find('.', second + 1) != std::string_view::npos)
    return Fail("jwt: token contains an invalid number of segments");

  auto header = DecodeJsonPart(token.substr(0, first), "header");
  if (!header) return std::unexpected(header.error());
  auto alg = header->find("alg");
  const EVP_MD* md = (alg != header->end() && alg->is_string()) ? HmacDigest(alg->get<std::string>()) : nullptr;
  if (!md) return Fail(std::string(kJwtAlgorithmRefused));

  auto signature = Base64UrlDecode(token.substr(second + 1));
  if (!signature) return Fail("jwt: malformed signature");
  auto expected = Mac(md, key, token.substr(0, second));
  if (!expected) return std::unexpected(expected.error());
  if (signature->size() != expected->size() ||
      CRYPTO_memcmp(signature->data(), expected->data(), expected->size()) != 0)
    return Fail("jwt: signature is invalid");

  return DecodeJsonPart(token.substr(first + 1, second - first - 1), "claims");
}

}  // namespace Lib

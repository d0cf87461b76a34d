#include "lib/random_text.h"

#include <openssl/rand.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace Lib {

namespace {

// The random source failing is not something the program can work around.
void FillRandom(unsigned char* out, std::size_t n) {
  if (n == 0) return;
  if (RAND_bytes(out, static_cast<int>(n)) != 1) {
    std::fputs("cryptographic random source failed\n", stderr);
    std::abort();
  }
}

// Uniform integer in [0, bound) by rejection sampling.
uint32_t UniformBelow(uint32_t bound) {
  const uint32_t limit = UINT32_MAX - (UINT32_MAX % bound);
  for (;;) {
    uint32_t v;
    FillRandom(reinterpret_cast<unsigned char*>(&v), sizeof v);
    if (v < limit) return v % bound;
  }
}

std::string Draw(std::size_t n, std::string_view alphabet) {
  std::string out(n, '\0');
  for (auto& c : out) c = alphabet[UniformBelow(static_cast<uint32_t>(alphabet.size()))];
  return out;
}

}  // namespace

Result<std::string> GenerateRandomByte(std::size_t n) {
  std::string out(n, '\0');
  if (n != 0 && RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(n)) != 1)
    return Fail("crypto/rand: random source failed");
  return out;
}

std::string GenerateRandomStringN(std::size_t n) { return Draw(n, "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234567890"); }

std::string GenerateRandomPasswd(std::size_t n) {
  return Draw(n, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_+=~!@#$&.?");
}

std::string NewKey() {
  unsigned char b[16];
  FillRandom(b, sizeof b);
  b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);  // version 4
  b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);  // RFC 4122 variant
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(36);
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
    out.push_back(kHex[b[i] >> 4]);
    out.push_back(kHex[b[i] & 0x0f]);
  }
  out[0] = 'e';
  return out;
}

}  // namespace Lib

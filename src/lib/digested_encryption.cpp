#include "lib/digested_encryption.h"

#include <cstring>
#include <functional>
#include <memory>
#include <new>

#include "lib/cipher.h"
#include "lib/fill_string.h"
#include "lib/random_text.h"

namespace Lib {

namespace {

// Small enough to stay in cache between the three steps.
constexpr std::size_t kPiece = std::size_t{256} << 10;

// `fill(out, n)` puts the next `n` plain bytes at `out`.
using Fill = std::function<Status(char* out, std::size_t n)>;

Result<DigestedCipherText> Encrypt(std::string_view key, std::size_t plain_size, const Fill& fill) {
  auto iv = GenerateRandomByte(kIvSize);
  if (!iv) return std::unexpected(iv.error());
  auto cipher = CfbStream::Start(key, *iv, true);
  if (!cipher) return std::unexpected(cipher.error());
  Sha256Stream hash;
  hash.Update(*iv);
  Status status;
  DigestedCipherText out;
  try {
    out.enciphered = FillString(kIvSize + plain_size, [&](char* p, std::size_t n) {
      std::memcpy(p, iv->data(), kIvSize);
      for (std::size_t done = kIvSize; done < n && status;) {
        const std::size_t step = std::min(kPiece, n - done);
        char* piece = p + done;
        status = fill(piece, step);
        if (status) status = cipher->Update(piece, piece, step);
        hash.Update({piece, step});
        done += step;
      }
      return status ? n : 0;
    });
  } catch (const std::bad_alloc&) {
    return Fail("out of memory for " + std::to_string(plain_size) + " bytes");
  }
  if (!status) return std::unexpected(status.error());
  out.digest = hash.Finish();
  return out;
}

}  // namespace

Result<DigestedCipherText> EncryptAndDigest(std::string_view key, std::string_view plain) {
  std::size_t offset = 0;
  return Encrypt(key, plain.size(), [&](char* out, std::size_t n) -> Status {
    std::memcpy(out, plain.data() + offset, n);
    offset += n;
    return {};
  });
}

}  // namespace Lib

#include "lib/cipher.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/sha.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <new>

#include "lib/fill_string.h"
#include "lib/openssl_error.h"
#include "lib/random_text.h"

namespace Lib {

namespace {

const EVP_CIPHER* CfbCipherFor(std::size_t key_size) {
  switch (key_size) {
    case 16:
      return EVP_aes_128_cfb128();
    case 24:
      return EVP_aes_192_cfb128();
    case 32:
      return EVP_aes_256_cfb128();
    default:
      return nullptr;
  }
}

std::string KeySizeError(std::size_t size) { return "invalid AES key size " + std::to_string(size); }

// Runs AES-CFB over `n` bytes from `in` to `out` (which may be the same).
Status CfbCrypt(std::string_view key, std::string_view iv, const char* in, char* out, std::size_t n, bool encrypt) {
  auto stream = CfbStream::Start(key, iv, encrypt);
  if (!stream) return std::unexpected(stream.error());
  return stream->Update(in, out, n);
}

}  // namespace

Result<std::string> EncryptData(std::string_view key, std::string_view plain) {
  if (CfbCipherFor(key.size()) == nullptr) return Fail(KeySizeError(key.size()));
  auto iv = GenerateRandomByte(kIvSize);
  if (!iv) return std::unexpected(iv.error());
  // Images are large: fill the output directly, without zeroing it first.
  Status status;
  std::string out = FillString(kIvSize + plain.size(), [&](char* p, std::size_t n) {
    std::copy(iv->begin(), iv->end(), p);
    status = CfbCrypt(key, *iv, plain.data(), p + kIvSize, plain.size(), true);
    return status ? n : 0;
  });
  if (!status) return std::unexpected(status.error());
  return out;
}

Result<std::string> DecryptData(std::string_view key, std::string_view enciphered) {
  if (enciphered.size() < kIvSize) return Fail("密文长度不足");
  Status status;
  std::string out = FillString(enciphered.size() - kIvSize, [&](char* p, std::size_t n) {
    status = CfbCrypt(key, enciphered.substr(0, kIvSize), enciphered.data() + kIvSize, p, n, false);
    return status ? n : 0;
  });
  if (!status) return std::unexpected(status.error());
  return out;
}

Status DecryptDataInPlace(std::string_view key, std::string& enciphered) {
  if (enciphered.size() < kIvSize) return Fail("密文长度不足");
  const std::string iv = enciphered.substr(0, kIvSize);
  char* body = enciphered.data() + kIvSize;
  if (auto s = CfbCrypt(key, iv, body, body, enciphered.size() - kIvSize, false); !s) return s;
  enciphered.erase(0, kIvSize);
  return {};
}

Result<std::string> CryptPasswd(std::string_view salt, std::string_view password, long iterations) {
  const long count = std::clamp<long>(iterations, kMinPasswdIterations, INT_MAX);
  std::string out(32, '\0');
  if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                        reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                        static_cast<int>(count), EVP_sha256(), static_cast<int>(out.size()),
                        reinterpret_cast<unsigned char*>(out.data())) != 1)
    return Fail(OpenSslError("pbkdf2"));
  return out;
}

std::string Sha256(std::string_view data) {
  std::string out(SHA256_DIGEST_LENGTH, '\0');
  SHA256(reinterpret_cast<const unsigned char*>(data.data()), data.size(),
         reinterpret_cast<unsigned char*>(out.data()));
  return out;
}

std::string HmacSha256(std::string_view key, std::string_view data) {
  std::string out(SHA256_DIGEST_LENGTH, '\0');
  unsigned int size = 0;
  HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(data.data()),
       data.size(), reinterpret_cast<unsigned char*>(out.data()), &size);
  return out;
}

void CfbStream::Free::operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }

Result<CfbStream> CfbStream::Start(std::string_view key, std::string_view iv, bool encrypt) {
  const EVP_CIPHER* cipher = CfbCipherFor(key.size());
  if (cipher == nullptr) return Fail(KeySizeError(key.size()));
  std::unique_ptr<EVP_CIPHER_CTX, Free> ctx(EVP_CIPHER_CTX_new());
  if (!ctx || EVP_CipherInit_ex2(ctx.get(), cipher, reinterpret_cast<const unsigned char*>(key.data()),
                                 reinterpret_cast<const unsigned char*>(iv.data()), encrypt ? 1 : 0, nullptr) != 1)
    return Fail(OpenSslError("aes"));
  return CfbStream(std::move(ctx));
}

Status CfbStream::Update(const char* in, char* out, std::size_t n) {
  // EVP takes int lengths; large images go through in slices.
  constexpr std::size_t kSlice = std::size_t{1} << 30;
  for (std::size_t done = 0; done < n;) {
    const std::size_t step = std::min(kSlice, n - done);
    int written = 0;
    if (EVP_CipherUpdate(ctx_.get(), reinterpret_cast<unsigned char*>(out + done), &written,
                         reinterpret_cast<const unsigned char*>(in + done), static_cast<int>(step)) != 1)
      return Fail(OpenSslError("aes"));
    done += step;
  }
  return {};
}

void Sha256Stream::Free::operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }

// Only allocation can fail here; that ends the program as any other would.
Sha256Stream::Sha256Stream() : ctx_(EVP_MD_CTX_new()) {
  if (!ctx_ || EVP_DigestInit_ex(ctx_.get(), EVP_sha256(), nullptr) != 1) throw std::bad_alloc();
}

void Sha256Stream::Update(std::string_view piece) { EVP_DigestUpdate(ctx_.get(), piece.data(), piece.size()); }

std::string Sha256Stream::Finish() {
  std::string out(SHA256_DIGEST_LENGTH, '\0');
  EVP_DigestFinal_ex(ctx_.get(), reinterpret_cast<unsigned char*>(out.data()), nullptr);
  return out;
}

std::string Base64Encode(std::string_view data) {
  std::string out(4 * ((data.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

Result<std::string> Base64Decode(std::string_view text) {
  // Strict: whole quanta of four characters from the standard alphabet.
  if (text.size() % 4 != 0 ||
      text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=") !=
          std::string_view::npos)
    return Fail("illegal base64 data");
  const std::size_t pad = text.ends_with("==") ? 2 : text.ends_with("=") ? 1 : 0;
  if (text.substr(0, text.size() - pad).find('=') != std::string_view::npos) return Fail("illegal base64 data");
  std::string out(text.size() / 4 * 3, '\0');
  const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (n < 0) return Fail("illegal base64 data");
  out.resize(static_cast<std::size_t>(n) - pad);
  return out;
}

bool ConstantTimeEqual(std::string_view a, std::string_view b) {
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace Lib

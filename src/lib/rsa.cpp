#include "lib/rsa.h"

#include <openssl/bio.h>
#include <openssl/core_names.h>
#include <openssl/decoder.h>
#include <openssl/encoder.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include "lib/cipher.h"
#include "lib/openssl_error.h"

namespace Lib {

namespace {

using PkeyCtx = std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)>;
using Bio = std::unique_ptr<BIO, decltype(&BIO_free)>;

RsaKey Own(EVP_PKEY* key) { return RsaKey(key, EVP_PKEY_free); }

PkeyCtx ContextFor(const RsaKey& key) {
  return PkeyCtx(EVP_PKEY_CTX_new_from_pkey(nullptr, key.get(), nullptr), EVP_PKEY_CTX_free);
}

Result<std::string> Encode(const RsaKey& key, int selection) {
  std::unique_ptr<OSSL_ENCODER_CTX, decltype(&OSSL_ENCODER_CTX_free)> ctx(
      OSSL_ENCODER_CTX_new_for_pkey(key.get(), selection, "PEM", "type-specific", nullptr), OSSL_ENCODER_CTX_free);
  unsigned char* data = nullptr;
  std::size_t len = 0;
  if (!ctx || OSSL_ENCODER_CTX_get_num_encoders(ctx.get()) == 0 || OSSL_ENCODER_to_data(ctx.get(), &data, &len) != 1)
    return Fail(OpenSslError("cannot encode RSA key"));
  std::string pem(reinterpret_cast<char*>(data), len);
  OPENSSL_free(data);
  return pem;
}

// The first PEM block's DER bytes when its label is `label`.
Result<std::string> FirstPemBlock(std::string_view pem, const char* label, const char* invalid_message) {
  Bio bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())), BIO_free);
  char* name = nullptr;
  char* header = nullptr;
  unsigned char* data = nullptr;
  long len = 0;
  const bool read = bio && PEM_read_bio(bio.get(), &name, &header, &data, &len) == 1;
  ERR_clear_error();
  std::string der;
  const bool ok = read && std::string_view(name) == label;
  if (ok) der.assign(reinterpret_cast<char*>(data), static_cast<std::size_t>(len));
  OPENSSL_free(name);
  OPENSSL_free(header);
  OPENSSL_free(data);
  if (!ok) return Fail(invalid_message);
  return der;
}

Result<RsaKey> DecodeDer(std::string_view der, int selection, const char* what) {
  EVP_PKEY* key = nullptr;
  std::unique_ptr<OSSL_DECODER_CTX, decltype(&OSSL_DECODER_CTX_free)> ctx(
      OSSL_DECODER_CTX_new_for_pkey(&key, "DER", "type-specific", "RSA", selection, nullptr, nullptr),
      OSSL_DECODER_CTX_free);
  auto* p = reinterpret_cast<const unsigned char*>(der.data());
  std::size_t left = der.size();
  if (!ctx || OSSL_DECODER_from_data(ctx.get(), &p, &left) != 1 || key == nullptr || left != 0) {
    EVP_PKEY_free(key);
    return Fail(OpenSslError(what));
  }
  return Own(key);
}

}  // namespace

Result<RsaKey> GenerateRsaKey() {
  PkeyCtx ctx(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr), EVP_PKEY_CTX_free);
  EVP_PKEY* key = nullptr;
  if (!ctx || EVP_PKEY_keygen_init(ctx.get()) != 1 || EVP_PKEY_CTX_set_rsa_keygen_bits(ctx.get(), kRsaBits) != 1 ||
      EVP_PKEY_CTX_set_rsa_keygen_primes(ctx.get(), 2) != 1 || EVP_PKEY_generate(ctx.get(), &key) != 1)
    return Fail(OpenSslError("cannot generate RSA key"));
  return Own(key);
}

Result<std::string> PrivateKeyToPEM(const RsaKey& key) { return Encode(key, EVP_PKEY_KEYPAIR); }

Result<std::string> PublicKeyToPEM(const RsaKey& key) { return Encode(key, EVP_PKEY_PUBLIC_KEY); }

Result<RsaKey> PEM2PrivateKey(std::string_view pem) {
  auto der = FirstPemBlock(pem, "RSA PRIVATE KEY", "无效的PEM格式私钥");
  if (!der) return std::unexpected(der.error());
  return DecodeDer(*der, EVP_PKEY_KEYPAIR, "cannot parse PKCS#1 private key");
}

Result<RsaKey> PEM2PublicKey(std::string_view pem) {
  auto der = FirstPemBlock(pem, "RSA PUBLIC KEY", "无效的PEM格式公钥");
  if (!der) return std::unexpected(der.error());
  return DecodeDer(*der, EVP_PKEY_PUBLIC_KEY, "cannot parse PKCS#1 public key");
}

namespace {

bool SetOaep(EVP_PKEY_CTX* ctx) {
  return EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_OAEP_PADDING) == 1 &&
         EVP_PKEY_CTX_set_rsa_oaep_md(ctx, EVP_sha256()) == 1 && EVP_PKEY_CTX_set_rsa_mgf1_md(ctx, EVP_sha256()) == 1;
}

bool SetPkcs1Sha256(EVP_PKEY_CTX* ctx) {
  return EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) == 1 &&
         EVP_PKEY_CTX_set_signature_md(ctx, EVP_sha256()) == 1;
}

constexpr const char* kVerificationError = "rsa: verification error";

}  // namespace

Result<std::string> EncryptRSAData(const RsaKey& public_key, std::string_view plain) {
  PkeyCtx ctx = ContextFor(public_key);
  if (!ctx || EVP_PKEY_encrypt_init(ctx.get()) != 1 || !SetOaep(ctx.get())) return Fail(OpenSslError("rsa"));
  // OAEP with SHA-256 leaves room for size - 2*32 - 2 bytes.
  const int room = EVP_PKEY_get_size(public_key.get()) - 2 * 32 - 2;
  if (plain.size() > static_cast<std::size_t>(room < 0 ? 0 : room)) {
    ERR_clear_error();
    return Fail("rsa: message too long for RSA key size");
  }
  const auto* in = reinterpret_cast<const unsigned char*>(plain.data());
  std::size_t len = 0;
  if (EVP_PKEY_encrypt(ctx.get(), nullptr, &len, in, plain.size()) != 1) return Fail(OpenSslError("rsa"));
  std::string out(len, '\0');
  if (EVP_PKEY_encrypt(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &len, in, plain.size()) != 1)
    return Fail(OpenSslError("rsa"));
  out.resize(len);
  return out;
}

Result<std::string> DecryptRSAData(const RsaKey& private_key, std::string_view enciphered) {
  // One uniform message for every decoding failure: no padding oracle.
  PkeyCtx ctx = ContextFor(private_key);
  std::size_t len = 0;
  const auto* in = reinterpret_cast<const unsigned char*>(enciphered.data());
  std::string out;
  bool ok = ctx && EVP_PKEY_decrypt_init(ctx.get()) == 1 && SetOaep(ctx.get()) &&
            EVP_PKEY_decrypt(ctx.get(), nullptr, &len, in, enciphered.size()) == 1;
  if (ok) {
    out.resize(len);
    ok = EVP_PKEY_decrypt(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &len, in, enciphered.size()) == 1;
  }
  ERR_clear_error();
  if (!ok) return Fail("rsa: decryption error");
  out.resize(len);
  return out;
}

Result<Signed> SignData(std::string_view data, const RsaKey& private_key) {
  Signed s{Sha256(data), {}};
  auto signature = SignDigest(s.digest, private_key);
  if (!signature) return std::unexpected(signature.error());
  s.signature = std::move(*signature);
  return s;
}

Result<std::string> SignDigest(std::string_view digest, const RsaKey& private_key) {
  PkeyCtx ctx = ContextFor(private_key);
  const auto* md = reinterpret_cast<const unsigned char*>(digest.data());
  std::size_t len = 0;
  if (!ctx || EVP_PKEY_sign_init(ctx.get()) != 1 || !SetPkcs1Sha256(ctx.get()) ||
      EVP_PKEY_sign(ctx.get(), nullptr, &len, md, digest.size()) != 1)
    return Fail(OpenSslError("rsa: cannot sign"));
  std::string signature(len, '\0');
  if (EVP_PKEY_sign(ctx.get(), reinterpret_cast<unsigned char*>(signature.data()), &len, md, digest.size()) != 1)
    return Fail(OpenSslError("rsa: cannot sign"));
  signature.resize(len);
  return signature;
}

Status CheckSignature(std::string_view data, std::string_view signature, std::string_view digest,
                      const RsaKey& public_key) {
  const std::string fresh = Sha256(data);
  PkeyCtx ctx = ContextFor(public_key);
  const bool verified =
      ctx && EVP_PKEY_verify_init(ctx.get()) == 1 && SetPkcs1Sha256(ctx.get()) &&
      EVP_PKEY_verify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                      reinterpret_cast<const unsigned char*>(fresh.data()), fresh.size()) == 1;
  ERR_clear_error();
  if (!verified || !ConstantTimeEqual(fresh, digest)) return Fail(kVerificationError);
  return {};
}

}  // namespace Lib

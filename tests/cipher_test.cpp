// Cipher operations, the build-time key tables and the application key set.
#include "lib/cipher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "build_settings.h"
#include "core/key.h"
#include "lib/app_keys.h"
#include "lib/digested_encryption.h"
#include "lib/random_text.h"
#include "lib/rsa.h"
#include "protected_file_support.h"
#include "store_test_support.h"

namespace {

std::string Hex(const std::string& hex) {
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return out;
}

const std::string& AppKeyPem() {
  static const std::string pem = Lib::GetAppRsaKey(0).value();
  return pem;
}

Lib::RsaKey TestRsaKey() { return Lib::PEM2PrivateKey(AppKeyPem()).value(); }

TEST(CipherTest, AesCfb128MatchesKnownAnswer) {
  // AES-256 CFB128 encryption vector, first block.
  const std::string key = Hex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
  const std::string iv = Hex("000102030405060708090a0b0c0d0e0f");
  auto plain = Lib::DecryptData(key, iv + Hex("dc7e84bfda79164b7ecd8486985d3860"));
  ASSERT_TRUE(plain);
  EXPECT_EQ(*plain, Hex("6bc1bee22e409f96e93d7e117393172a"));
}

TEST(CipherTest, EncryptDataFormAndErrors) {
  const std::string key(32, 'k');
  auto empty = Lib::EncryptData(key, "");
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->size(), 16u);
  EXPECT_EQ(Lib::DecryptData(key, *empty).value(), "");
  EXPECT_EQ(Lib::DecryptData(key, std::string(15, 'x')).error().text, "密文长度不足");

  auto one = Lib::EncryptData(key, "secret text");
  auto two = Lib::EncryptData(key, "secret text");
  ASSERT_TRUE(one && two);
  EXPECT_EQ(one->size(), 16u + 11u);
  EXPECT_NE(*one, *two);  // fresh IV
  EXPECT_EQ(Lib::DecryptData(key, *one).value(), "secret text");
  EXPECT_EQ(Lib::DecryptData(key, *two).value(), "secret text");

  auto wrong = Lib::DecryptData(std::string(32, 'w'), *one);
  ASSERT_TRUE(wrong);  // not detected here
  EXPECT_EQ(wrong->size(), 11u);
  EXPECT_NE(*wrong, "secret text");

  for (std::size_t size : {0u, 17u, 33u}) {
    EXPECT_FALSE(Lib::EncryptData(std::string(size, 'k'), "x")) << size;
    EXPECT_FALSE(Lib::DecryptData(std::string(size, 'k'), std::string(20, 'x'))) << size;
  }
}

// The one-pass form must give what EncryptData gives, with the right digest,
// whatever the size relative to its pieces (256 KiB).
TEST(CipherTest, EncryptAndDigestAgreeWithThePlainOperations) {
  const std::string key(32, 'k');
  for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{256} << 10, (std::size_t{512} << 10) + 7}) {
    SCOPED_TRACE(size);
    std::string plain(size, '\0');
    for (std::size_t i = 0; i < size; ++i) plain[i] = static_cast<char>(i * 7 + i / 4096);
    auto made = Lib::EncryptAndDigest(key, plain);
    ASSERT_TRUE(made) << made.error().text;
    EXPECT_EQ(made->enciphered.size(), size + 16);
    EXPECT_EQ(made->digest, Lib::Sha256(made->enciphered));
    EXPECT_EQ(Lib::DecryptData(key, made->enciphered).value(), plain);
  }
  EXPECT_FALSE(Lib::EncryptAndDigest(std::string(31, 'k'), "x"));
}

TEST(CipherTest, CryptPasswdKnownAnswerAndFloor) {
  // PBKDF2-HMAC-SHA-256("Password", "NaCl", 80000), first 32 bytes.
  EXPECT_EQ(Lib::CryptPasswd("NaCl", "Password", 80000).value(),
            Hex("4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"));
  const std::string floor = Lib::CryptPasswd("salt", "pw", 10000).value();
  EXPECT_EQ(floor.size(), 32u);
  for (long count : {-1L, 0L, 9999L}) EXPECT_EQ(Lib::CryptPasswd("salt", "pw", count).value(), floor) << count;
  EXPECT_NE(Lib::CryptPasswd("salt", "pw", 10001).value(), floor);
}

TEST(CipherTest, Base64StrictDecoding) {
  EXPECT_EQ(Lib::Base64Decode("aGVsbG8=").value(), "hello");
  EXPECT_EQ(Lib::Base64Decode(Lib::Base64Encode(std::string("\0\xff\x10", 3))).value(), std::string("\0\xff\x10", 3));
  for (const char* bad : {"aGVsbG8", "aGV*bG8=", "aG=sbG8="}) EXPECT_FALSE(Lib::Base64Decode(bad)) << bad;
}

TEST(RsaTest, OaepLimitsAndRoundTrip) {
  const Lib::RsaKey key = TestRsaKey();
  auto max = Lib::EncryptRSAData(key, std::string(190, 'm'));
  ASSERT_TRUE(max);
  EXPECT_EQ(max->size(), 256u);
  EXPECT_EQ(Lib::DecryptRSAData(key, *max).value(), std::string(190, 'm'));
  EXPECT_FALSE(Lib::EncryptRSAData(key, std::string(191, 'm')));

  std::string altered = *max;
  altered[100] ^= 1;
  EXPECT_EQ(Lib::DecryptRSAData(key, altered).error().text, "rsa: decryption error");
  EXPECT_EQ(Lib::DecryptRSAData(key, "short").error().text, "rsa: decryption error");
}

TEST(RsaTest, SignatureAndCheck) {
  const Lib::RsaKey key = TestRsaKey();
  auto s = Lib::SignData("payload", key);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->digest, Lib::Sha256("payload"));
  EXPECT_EQ(s->signature.size(), 256u);
  EXPECT_TRUE(Lib::CheckSignature("payload", s->signature, s->digest, key));
  EXPECT_EQ(Lib::SignDigest(s->digest, key).value(), s->signature);  // PKCS#1 v1.5 is deterministic

  std::string bad_signature = s->signature;
  bad_signature[0] ^= 1;
  std::string bad_digest = s->digest;
  bad_digest[31] ^= 1;
  EXPECT_EQ(Lib::CheckSignature("payloaD", s->signature, s->digest, key).error().text, "rsa: verification error");
  EXPECT_FALSE(Lib::CheckSignature("payload", bad_signature, s->digest, key));
  EXPECT_FALSE(Lib::CheckSignature("payload", s->signature, bad_digest, key));
}

TEST(RsaTest, PemLabelsAndParsing) {
  const Lib::RsaKey key = TestRsaKey();
  const std::string private_pem = Lib::PrivateKeyToPEM(key).value();
  const std::string public_pem = Lib::PublicKeyToPEM(key).value();
  EXPECT_TRUE(private_pem.starts_with("-----BEGIN RSA PRIVATE KEY-----\n"));
  EXPECT_TRUE(public_pem.starts_with("-----BEGIN RSA PUBLIC KEY-----\n"));
  EXPECT_EQ(private_pem, AppKeyPem());

  EXPECT_EQ(Lib::PEM2PrivateKey(public_pem).error().text, "无效的PEM格式私钥");
  EXPECT_EQ(Lib::PEM2PrivateKey("no block here").error().text, "无效的PEM格式私钥");
  EXPECT_EQ(Lib::PEM2PublicKey(private_pem).error().text, "无效的PEM格式公钥");
  EXPECT_EQ(Lib::PEM2PublicKey("").error().text, "无效的PEM格式公钥");
  // Right label, wrong structure: the parser's own error.
  auto garbage = Lib::PEM2PrivateKey("-----BEGIN RSA PRIVATE KEY-----\nAAAA\n-----END RSA PRIVATE KEY-----\n");
  ASSERT_FALSE(garbage);
  EXPECT_NE(garbage.error().text, "无效的PEM格式私钥");
  // Text before the first block is skipped.
  EXPECT_TRUE(Lib::PEM2PublicKey("header text\n" + public_pem));
}

TEST(AppKeysTest, TableEntriesAndBounds) {
  for (int index : {-1, 2}) EXPECT_EQ(Lib::GetAppRsaKey(index).error().text, "RSA数组索引越界") << index;
  EXPECT_EQ(std::string(BuildSettings::kAppRsaKeys[0]).size(), 2260u);
  auto k0 = Lib::GetAppRsaKey(0);
  auto k1 = Lib::GetAppRsaKey(1);
  ASSERT_TRUE(k0 && k1);
  EXPECT_NE(*k0, *k1);
  EXPECT_TRUE(Lib::PEM2PrivateKey(*k0));
  EXPECT_TRUE(Lib::PEM2PrivateKey(*k1));
  EXPECT_EQ(Lib::ProgramKey("1.0.0").size(), 32u);
  EXPECT_TRUE(Lib::ProgramKey("1.0").empty());
}

TEST(RandomTextTest, Alphabets) {
  const std::string id = Lib::GenerateRandomStringN(16);
  EXPECT_EQ(id.size(), 16u);
  EXPECT_EQ(id.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"), std::string::npos);
  const std::string pw = Lib::GenerateRandomPasswd(12);
  EXPECT_EQ(pw.size(), 12u);
  EXPECT_EQ(pw.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_+=~!@#$&.?"),
            std::string::npos);
}

TEST(KeySetTest, InitFillsWholeSetAndReplacesIt) {
  Core::KEY key;
  // Before initialisation every key getter fails with its message.
  EXPECT_EQ(key.GetPrivateKey().error().text, "无效的PEM格式私钥");
  EXPECT_EQ(key.GetDisplayPrivateKey().error().text, "无效的PEM格式私钥");
  EXPECT_EQ(key.GetPublicKey().error().text, "无效的PEM格式公钥");
  EXPECT_EQ(key.GetDisplayPublicKey().error().text, "无效的PEM格式公钥");

  ASSERT_TRUE(key.initAppKeys());
  EXPECT_EQ(key.GetServerKey(), "");
  EXPECT_EQ(key.GetDocumentKey().size(), 16u);
  EXPECT_EQ(key.GetProgramDesKey(), Lib::ProgramKey());
  EXPECT_EQ(Lib::PublicKeyToPEM(key.GetPrivateKey().value()).value(), key.GetPublicKeyPEM());
  EXPECT_EQ(Lib::PublicKeyToPEM(key.GetDisplayPrivateKey().value()).value(), key.GetDisplayPublicKeyPEM());
  EXPECT_TRUE(key.GetPublicKey());
  EXPECT_TRUE(key.GetDisplayPublicKey());
  EXPECT_NE(key.GetPrivateKeyPEM(), key.GetDisplayPrivateKeyPEM());

  key.InitServerKey();
  EXPECT_EQ(key.GetServerKey(), BuildSettings::kDefaultServerKey);

  // A snapshot taken before a replacement stays whole and unchanged.
  const auto before = key.Snapshot();
  const std::string document_key = before->documentKey;
  ASSERT_TRUE(key.initAppKeys());
  EXPECT_EQ(before->documentKey, document_key);
  EXPECT_EQ(before->serverKey, BuildSettings::kDefaultServerKey);
  EXPECT_NE(key.GetDocumentKey(), document_key);
  EXPECT_EQ(key.GetServerKey(), "");
}

TEST(KeySetTest, ReadersNeverSeeAMixOfTwoSets) {
  Core::KEY key;
  ASSERT_TRUE(key.initAppKeys());
  std::atomic<bool> done = false;
  int mixed = 0, seen = 0;
  std::thread reader([&] {
    while (!done) {
      const auto set = key.Snapshot();
      const bool pair_matches =
          Lib::PublicKeyToPEM(Lib::PEM2PrivateKey(set->localPrivateKey).value()).value() == set->localPublicKey &&
          Lib::PublicKeyToPEM(Lib::PEM2PrivateKey(set->displayPrivateKey).value()).value() == set->displayPublicKey;
      mixed += pair_matches && set->documentKey.size() == 16 ? 0 : 1;
      ++seen;
    }
  });
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(key.initAppKeys());
  done = true;
  reader.join();
  EXPECT_EQ(mixed, 0);
  EXPECT_GT(seen, 0);
}

}  // namespace

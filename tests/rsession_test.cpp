/*
 * Tests the remote session credentials: password and token shape and renewal, exact login and
 * token comparison, the HS256 login cookie and what cookie verification refuses, plus the
 * base64url helpers the cookie uses. RSessionTest resets the session in SetUp, so each fixture
 * test starts with fresh credentials. Expected cookies are built here from the same claims
 * RSession should sign, the user and the SHA-256 hex of the current password, and the tests sign
 * or hand-assemble variants of them with the JWT library.
 */
#include "core/rsession.h"

#include <gtest/gtest.h>
#include <openssl/sha.h>

#include <regex>
#include <thread>

#include "lib/jwt_hmac.h"

namespace {

// The signing key for every session in these tests: 32 bytes, all 'k'.
const std::string kKey(32, 'k');

// Lower-case hex SHA-256 of the text, 64 characters; hex holds two digits plus the terminating NUL
// that snprintf writes.
std::string Sha256Hex(const std::string& text) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
  std::string out;
  char hex[3];
  for (unsigned char b : digest) {
    std::snprintf(hex, sizeof hex, "%02x", b);
    out += hex;
  }
  return out;
}

// One JWT segment built by hand: the base64url text of the compact JSON, so malformed headers can
// be assembled without the signer.
std::string Part(const nlohmann::json& value) { return Lib::Base64UrlEncode(value.dump()); }

class RSessionTest : public ::testing::Test {
 protected:
  void SetUp() override { info_ = rs_.ResetRSession(); }
  // The claims a valid cookie must carry for the current password; they change whenever the
  // password is renewed.
  nlohmann::json Claims() const { return {{"pass", Sha256Hex(rs_.GetPasswd())}, {"user", "qov"}}; }

  Core::RSession rs_{"qov", kKey};
  Core::RemoteSessionInfo info_;
};

TEST_F(RSessionTest, FreshCredentialsHaveTheirForms) {
  EXPECT_EQ(info_.Passwd, rs_.GetPasswd());
  EXPECT_EQ(info_.Token, rs_.GetToken());
  // The password is 12 characters from this set; the token must be 32 lower-case hex digits before
  // its bytes are read below.
  EXPECT_TRUE(std::regex_match(info_.Passwd, std::regex(R"([A-Za-z0-9\-_+=~!@#$&.?]{12})")));
  ASSERT_TRUE(std::regex_match(info_.Token, std::regex("[0-9a-f]{32}")));
  // Each pair of hex digits is one byte of the token, and every byte must be the code of an
  // upper-case letter or a digit.
  for (std::size_t i = 0; i < 32; i += 2) {
    int byte = std::stoi(info_.Token.substr(i, 2), nullptr, 16);
    EXPECT_TRUE(std::isupper(byte) || std::isdigit(byte)) << info_.Token;
  }
  auto next = rs_.ResetRSession();
  EXPECT_NE(next.Passwd, info_.Passwd);
  EXPECT_NE(next.Token, info_.Token);
  // The info object serialises to JSON with exactly the keys Token and Passwd.
  EXPECT_EQ(nlohmann::json(next), (nlohmann::json{{"Token", next.Token}, {"Passwd", next.Passwd}}));
}

// Before any reset there are no credentials, so even empty input fails every check.
TEST(RSessionBeforeReset, NothingPasses) {
  Core::RSession rs("qov", kKey);
  EXPECT_FALSE(rs.CheckLogin("qov", ""));
  EXPECT_FALSE(rs.CheckToken(""));
  EXPECT_FALSE(rs.GetCookie("qov", ""));
}

TEST_F(RSessionTest, LoginAndTokenCompareExactly) {
  std::string pw = rs_.GetPasswd();
  EXPECT_TRUE(rs_.CheckLogin("qov", pw));
  EXPECT_FALSE(rs_.CheckLogin("QOV", pw));
  EXPECT_FALSE(rs_.CheckLogin("qov", pw + "x"));
  EXPECT_FALSE(rs_.CheckLogin("qov", pw.substr(1)));
  EXPECT_TRUE(rs_.CheckToken(rs_.GetToken()));
  // A drawn token may hold no letter at all, so case is checked on a fixed one.
  rs_.ResetRSession("4a4b4c30313233344d4e4f5051525354");
  EXPECT_TRUE(rs_.CheckToken("4a4b4c30313233344d4e4f5051525354"));
  EXPECT_FALSE(rs_.CheckToken("4A4B4C30313233344D4E4F5051525354"));
  auto wrong = rs_.GetCookie("qov", "nope");
  ASSERT_FALSE(wrong);
  // The wrong-password error carries this exact text.
  EXPECT_EQ(wrong.error().text, "username or passwd failed");
}

TEST_F(RSessionTest, IssuedCookieIsHs256OverUserAndPasswordDigest) {
  auto cookie = rs_.GetCookie("qov", rs_.GetPasswd());
  ASSERT_TRUE(cookie) << cookie.error().text;
  // The header segment is the text before the first dot.
  auto dot = cookie->find('.');
  EXPECT_EQ(nlohmann::json::parse(*Lib::Base64UrlDecode(cookie->substr(0, dot))),
            (nlohmann::json{{"alg", "HS256"}, {"typ", "JWT"}}));
  auto claims = Lib::JwtVerifyHmac(*cookie, kKey);
  ASSERT_TRUE(claims);
  EXPECT_EQ(*claims, Claims());
  EXPECT_TRUE(rs_.CheckCookie(*cookie));
}

TEST_F(RSessionTest, CookieVerificationCases) {
  std::string good = *rs_.GetCookie("qov", rs_.GetPasswd());
  std::string body = Part(Claims());
  // A correct HS256 signature, but under a different 32-byte key.
  std::string hs256_other_key = *Lib::JwtSignHmac(Claims(), std::string(32, 'x'), "HS256");
  // An unsigned token: alg none with an empty signature segment.
  std::string none = Part({{"alg", "none"}, {"typ", "JWT"}}) + "." + body + ".";
  // These two headers reuse the issued cookie's signature; the RS256 one and the lower-case hs256
  // one must both fail with the cookie error text.
  std::string rs256 = Part({{"alg", "RS256"}, {"typ", "JWT"}}) + "." + body + "." + good.substr(good.rfind('.') + 1);
  std::string lower_case_alg =
      Part({{"alg", "hs256"}, {"typ", "JWT"}}) + "." + body + "." + good.substr(good.rfind('.') + 1);
  std::string tampered = good;
  // Changes one character inside the claims segment so the signature no longer matches.
  tampered[good.find('.') + 3] ^= 1;

  struct Case {
    const char* what;
    std::string cookie;
    bool passes;
    const char* error;  // null: any token error
  } cases[] = {
      {"issued", good, true, nullptr},
      {"HS384 under the cookie key", *Lib::JwtSignHmac(Claims(), kKey, "HS384"), true, nullptr},
      {"HS512 under the cookie key", *Lib::JwtSignHmac(Claims(), kKey, "HS512"), true, nullptr},
      {"another key", hs256_other_key, false, nullptr},
      {"alg none", none, false, "check cookie failed"},
      {"alg RS256", rs256, false, "check cookie failed"},
      {"alg in lower case", lower_case_alg, false, "check cookie failed"},
      {"claims changed", tampered, false, nullptr},
      {"two segments", good.substr(0, good.rfind('.')), false, nullptr},
      {"garbage", "a.b.c", false, nullptr},
      {"other user", *Lib::JwtSignHmac({{"pass", Claims()["pass"]}, {"user", "QOV"}}, kKey), false,
       "check cookie failed"},
      {"plain password as pass", *Lib::JwtSignHmac({{"pass", rs_.GetPasswd()}, {"user", "qov"}}, kKey), false,
       "check cookie failed"},
      {"pass not a text", *Lib::JwtSignHmac({{"pass", 1}, {"user", "qov"}}, kKey), false, "check cookie failed"},
  };
  // Each case must pass or fail as listed; the error text is compared only where a case names one.
  for (const auto& c : cases) {
    auto checked = rs_.CheckCookie(c.cookie);
    EXPECT_EQ(bool(checked), c.passes) << c.what;
    if (!checked && c.error) {
      EXPECT_EQ(checked.error().text, c.error) << c.what;
    }
  }
}

// Renewing the password keeps the token but invalidates older cookies, because the cookie carries
// a digest of the password.
TEST_F(RSessionTest, RenewalsReplaceOnlyTheirOwnHalf) {
  std::string cookie = *rs_.GetCookie("qov", rs_.GetPasswd());
  std::string token = rs_.GetToken();

  std::string passwd = rs_.ResetRSessionPasswd();
  EXPECT_EQ(rs_.GetPasswd(), passwd);
  EXPECT_EQ(rs_.GetToken(), token);
  EXPECT_FALSE(rs_.CheckCookie(cookie)) << "a cookie from before the renewal";
  EXPECT_TRUE(rs_.CheckCookie(*rs_.GetCookie("qov", passwd)));

  std::string next_token = rs_.ResetRSessionToken();
  EXPECT_EQ(rs_.GetPasswd(), passwd);
  EXPECT_FALSE(rs_.CheckToken(token));
  EXPECT_TRUE(rs_.CheckToken(next_token));
}

// Two threads renew opposite halves 300 times each; the final getters must return each thread's
// last result, so neither renewal writes back a stale copy of the other half.
TEST_F(RSessionTest, ConcurrentRenewalsLoseNothing) {
  std::string last_passwd, last_token;
  std::thread passwds([&] {
    for (int i = 0; i < 300; ++i) last_passwd = rs_.ResetRSessionPasswd();
  });
  std::thread tokens([&] {
    for (int i = 0; i < 300; ++i) last_token = rs_.ResetRSessionToken();
  });
  passwds.join();
  tokens.join();
  EXPECT_EQ(rs_.GetPasswd(), last_passwd);
  EXPECT_EQ(rs_.GetToken(), last_token);
}

// Round trips cover the empty text and a NUL byte.
TEST(Base64Url, RoundTripsAndRefusesForeignText) {
  for (const std::string& bytes :
       std::vector<std::string>{"", "f", "fo", "foo", "foob", std::string("\xff\xfe\x00", 3)})
    EXPECT_EQ(*Lib::Base64UrlDecode(Lib::Base64UrlEncode(bytes)), bytes);
  // Encoding uses no padding: 0xfb 0xff gives the sextets 62, 63 and 60 (with two zero bits
  // appended), which are '-', '_' and '8'.
  EXPECT_EQ(Lib::Base64UrlEncode("\xfb\xff"), "-_8");
  // Refused inputs: padding, the standard alphabet's '+' and '/', a one-character length that no
  // byte count produces, and "Zh", whose unused trailing bits are not zero.
  for (const char* bad : {"ab=", "a+b/", "a", "Zh"}) EXPECT_FALSE(Lib::Base64UrlDecode(bad)) << bad;
}

}  // namespace

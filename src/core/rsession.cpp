#include "core/rsession.h"

#include <openssl/crypto.h>
#include <openssl/sha.h>

#include <array>

#include "lib/jwt_hmac.h"
#include "lib/random_text.h"

namespace Core {

namespace {

constexpr std::size_t kCookieKeyBytes = 32;
constexpr std::size_t kPasswdLength = 12;
constexpr std::size_t kTokenSourceLength = 16;
constexpr std::string_view kCookieFailed = "check cookie failed";

bool SameSecret(std::string_view a, std::string_view b) {
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string Sha256Hex(std::string_view bytes) {
  std::array<unsigned char, SHA256_DIGEST_LENGTH> digest{};
  SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest.data());
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : digest) {
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

// 16 random characters, each written as the two hex digits of its byte.
std::string NewToken() {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string token;
  for (unsigned char c : Lib::GenerateRandomStringN(kTokenSourceLength)) {
    token += kHex[c >> 4];
    token += kHex[c & 15];
  }
  return token;
}

}  // namespace

void to_json(nlohmann::json& j, const RemoteSessionInfo& info) {
  j = nlohmann::json{{"Token", info.Token}, {"Passwd", info.Passwd}};
}

Lib::Result<std::shared_ptr<RSession>> RSession::New(std::string user) {
  auto key = Lib::GenerateRandomByte(kCookieKeyBytes);
  if (!key) return std::unexpected(key.error());
  return std::make_shared<RSession>(std::move(user), std::move(*key));
}

RSession::RSession(std::string user, std::string cookie_key)
    : user_(std::move(user)), cookie_key_(std::move(cookie_key)), secrets_(std::make_shared<const Secrets>()) {}

std::shared_ptr<const RSession::Secrets> RSession::Load() const {
  std::lock_guard lock(mutex_);
  return secrets_;
}

void RSession::Replace(std::string passwd, std::string token) {
  auto next = std::make_shared<const Secrets>(Secrets{passwd, std::move(token), Sha256Hex(passwd)});
  std::lock_guard lock(mutex_);
  secrets_ = std::move(next);
}

RemoteSessionInfo RSession::ResetRSession() {
  std::lock_guard renew(renew_mutex_);
  RemoteSessionInfo info{NewToken(), Lib::GenerateRandomPasswd(kPasswdLength)};
  Replace(info.Passwd, info.Token);
  return info;
}

RemoteSessionInfo RSession::ResetRSession(std::string token) {
  std::lock_guard renew(renew_mutex_);
  RemoteSessionInfo info{std::move(token), Lib::GenerateRandomPasswd(kPasswdLength)};
  Replace(info.Passwd, info.Token);
  return info;
}

std::string RSession::ResetRSessionPasswd() {
  std::lock_guard renew(renew_mutex_);
  std::string passwd = Lib::GenerateRandomPasswd(kPasswdLength);
  Replace(passwd, Load()->token);
  return passwd;
}

std::string RSession::ResetRSessionToken() {
  std::lock_guard renew(renew_mutex_);
  std::string token = NewToken();
  Replace(Load()->passwd, token);
  return token;
}

std::string RSession::GetPasswd() const { return Load()->passwd; }

std::string RSession::GetToken() const { return Load()->token; }

bool RSession::CheckLogin(std::string_view user, std::string_view passwd) const {
  auto secrets = Load();
  // Evaluate both so the time does not tell which one was wrong.
  bool user_ok = SameSecret(user, user_);
  bool passwd_ok = !secrets->passwd.empty() && SameSecret(passwd, secrets->passwd);
  return user_ok && passwd_ok;
}

bool RSession::CheckToken(std::string_view token) const {
  auto secrets = Load();
  return !secrets->token.empty() && SameSecret(token, secrets->token);
}

Lib::Result<std::string> RSession::GetCookie(std::string_view user, std::string_view passwd) const {
  auto secrets = Load();
  bool ok = !secrets->passwd.empty() && SameSecret(user, user_) && SameSecret(passwd, secrets->passwd);
  if (!ok) return Lib::Fail("username or passwd failed");
  return Lib::JwtSignHmac({{"pass", secrets->pass_digest}, {"user", user_}}, cookie_key_, "HS256");
}

Lib::Status RSession::CheckCookie(std::string_view cookie) const {
  auto claims = Lib::JwtVerifyHmac(cookie, cookie_key_);
  if (!claims) {
    if (claims.error().text == Lib::kJwtAlgorithmRefused) return Lib::Fail(std::string(kCookieFailed));
    return std::unexpected(claims.error());
  }
  auto secrets = Load();
  auto user = claims->find("user");
  auto pass = claims->find("pass");
  bool ok = user != claims->end() && user->is_string() && user->get_ref<const std::string&>() == user_ &&
            pass != claims->end() && pass->is_string() && !secrets->passwd.empty() &&
            SameSecret(pass->get_ref<const std::string&>(), secrets->pass_digest);
  if (!ok) return Lib::Fail(std::string(kCookieFailed));
  return {};
}

}  // namespace Core

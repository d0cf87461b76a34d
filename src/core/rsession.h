// Credentials of the remote update server: the one user name, the login
// password, the token of outside programs and the key that signs session
// cookies. One record lives for the whole run (App owns it).
//
// Thread-safety: every method may be called from any thread. Password and
// token are replaced together as one immutable value, so a reader sees
// either the old or the new pair whole, never a mix. User name and cookie
// key never change after construction. Secrets are compared in constant time.
#pragma once

#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "lib/result.h"

namespace Core {

// What a full renewal hands to the front end.
struct RemoteSessionInfo {
  std::string Token;
  std::string Passwd;
};
void to_json(nlohmann::json& j, const RemoteSessionInfo& info);

class RSession {
 public:
  // A record for `user` with a fresh 32-byte cookie key from the
  // cryptographic random source. Password and token stay empty, and no login
  // or token passes, until ResetRSession().
  static Lib::Result<std::shared_ptr<RSession>> New(std::string user);
  RSession(std::string user, std::string cookie_key);

  const std::string& User() const { return user_; }

  // New token, then new password; both stored at once.
  RemoteSessionInfo ResetRSession();
  // A new password with `token`, one kept from an earlier run; both stored at once.
  RemoteSessionInfo ResetRSession(std::string token);
  std::string ResetRSessionPasswd();
  std::string ResetRSessionToken();
  std::string GetPasswd() const;
  std::string GetToken() const;

  // Exact, case-sensitive comparison with User and the current password.
  bool CheckLogin(std::string_view user, std::string_view passwd) const;
  bool CheckToken(std::string_view token) const;

  // The session cookie value (an HS256 token) for these credentials; fails
  // with "username or passwd failed" when CheckLogin is false.
  Lib::Result<std::string> GetCookie(std::string_view user, std::string_view passwd) const;
  // Success when `cookie` is a cookie of the current user name and password
  // signed under this record's key. Fails with "check cookie failed" for a
  // refused algorithm or stale claims, with the token's own error otherwise.
  Lib::Status CheckCookie(std::string_view cookie) const;

 private:
  struct Secrets {
    std::string passwd;
    std::string token;
    std::string pass_digest;  // lowercase hex SHA-256 of passwd: the cookie's "pass" claim
  };
  std::shared_ptr<const Secrets> Load() const;
  void Replace(std::string passwd, std::string token);

  const std::string user_;
  const std::string cookie_key_;
  // Renewals read one half of the pair and replace both: serialised so two
  // concurrent renewals cannot undo each other.
  std::mutex renew_mutex_;
  mutable std::mutex mutex_;  // guards the pointer only, never held while comparing
  std::shared_ptr<const Secrets> secrets_;
};

}  // namespace Core
